#include "TolmMac/App/AppPage.h"

namespace tolm::AppPages {

const QList<AppPage>& allCases() {
    static const QList<AppPage> pages{AppPage::home,  AppPage::sessions, AppPage::projects,
                                      AppPage::awake, AppPage::profile,  AppPage::settings};
    return pages;
}

QString rawValue(AppPage page) {
    switch (page) {
    case AppPage::home:
        return QStringLiteral("home");
    case AppPage::sessions:
        return QStringLiteral("sessions");
    case AppPage::projects:
        return QStringLiteral("projects");
    case AppPage::awake:
        return QStringLiteral("awake");
    case AppPage::profile:
        return QStringLiteral("profile");
    case AppPage::settings:
        return QStringLiteral("settings");
    }
    return {};
}

std::optional<AppPage> fromRawValue(const QString& rawValue) {
    for (const AppPage page : allCases()) {
        if (AppPages::rawValue(page) == rawValue) {
            return page;
        }
    }
    return std::nullopt;
}

} // namespace tolm::AppPages
