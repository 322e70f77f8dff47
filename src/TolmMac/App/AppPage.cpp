/*
 * Ties each page to the string that stands for it outside the program and lists the pages in their
 * declared order.
 */
#include "TolmMac/App/AppPage.h"

#include "TolmCore/RawValue.h"

#include <array>
#include <utility>

namespace tolm {

// A new page needs an entry here and in allCases(); the compiler does not compare the two.
template <> struct RawValueTable<AppPage> {
    static constexpr std::array cases{
        std::pair{AppPage::home, QLatin1String("home")},
        std::pair{AppPage::sessions, QLatin1String("sessions")},
        std::pair{AppPage::projects, QLatin1String("projects")},
        std::pair{AppPage::awake, QLatin1String("awake")},
        std::pair{AppPage::profile, QLatin1String("profile")},
        std::pair{AppPage::settings, QLatin1String("settings")},
    };
};

} // namespace tolm

namespace tolm::AppPages {

const QList<AppPage>& allCases() {
    static const QList<AppPage> pages{AppPage::home,  AppPage::sessions, AppPage::projects,
                                      AppPage::awake, AppPage::profile,  AppPage::settings};
    return pages;
}

QString rawValue(AppPage page) {
    // The qualification matters: a plain rawValue(page) would pick this very function and recurse
    // without end.
    return tolm::rawValue(page);
}

std::optional<AppPage> fromRawValue(const QString& rawValue) {
    return tolm::fromRawValue<AppPage>(rawValue);
}

} // namespace tolm::AppPages
