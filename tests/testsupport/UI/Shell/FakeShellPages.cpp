#include "testsupport/UI/Shell/FakeShellPages.h"

#include "TolmMac/UI/Sessions/SessionsPage.h"
#include "TolmMac/UI/Settings/ProfilePage.h"
#include "TolmMac/UI/Settings/SettingsPage.h"

namespace tolm {

QWidget* FakeShellPages::page(AppPage page, QWidget* parent) {
    switch (page) {
    case AppPage::sessions:
        return new SessionsPage(sessions.models(), parent);
    case AppPage::profile:
        return new ProfilePage(profile, nullptr, parent);
    case AppPage::settings:
        return new SettingsPage(settings, setup, loginItem, parent);
    case AppPage::home:
    case AppPage::projects:
    case AppPage::awake:
        break;
    }
    return m_placeholders.page(page, parent);
}

QWidget* FakeShellPages::onboarding(QWidget* parent) {
    return m_placeholders.onboarding(parent);
}

QWidget* FakeShellPages::chatSearch(QWidget* parent) {
    return m_placeholders.chatSearch(parent);
}

} // namespace tolm
