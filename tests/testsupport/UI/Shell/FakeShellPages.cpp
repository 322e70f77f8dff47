/*
 * Builds the application's real page widgets over the fake models held as members, so a test
 * changes what a page shows by setting those models. Several pages share a model: setup, for one,
 * feeds home, onboarding and settings. The optional account is read while a widget is being built,
 * so it has to be set before the page or search panel that needs it is requested.
 */
#include "testsupport/UI/Shell/FakeShellPages.h"

#include "TolmCore/SystemClock.h"
#include "TolmMac/UI/Awake/AwakePage.h"
#include "TolmMac/UI/Chat/ChatSearchOverlay.h"
#include "TolmMac/UI/Chat/TolmChatPageView.h"
#include "TolmMac/UI/Onboarding/OnboardingView.h"
#include "TolmMac/UI/Projects/ProjectsPage.h"
#include "TolmMac/UI/Sessions/SessionsPage.h"
#include "TolmMac/UI/Settings/ProfilePage.h"
#include "TolmMac/UI/Settings/SettingsPage.h"
#include "TolmMac/UI/Shell/AccountMenu.h"
#include "testsupport/UI/Shell/ShellChatSearchHost.h"

namespace tolm {

QWidget* FakeShellPages::page(AppPage page, QWidget* parent) {
    switch (page) {
    case AppPage::home: {
        SystemClock& clock = SystemClock::shared();
        return new TolmChatPageView(
            ChatPageModels{chat, chatHost,
                           HomeViewModels{setup, homeCommands, homeAwake, tools, clock, projects.home}, clock,
                           clock},
            parent);
    }
    case AppPage::sessions:
        return new SessionsPage(sessions.models(), parent);
    case AppPage::projects:
        return new ProjectsPage(projects.models(), parent);
    case AppPage::awake:
        return new AwakePage(awake, SystemClock::shared(), parent);
    case AppPage::profile:
        return new ProfilePage(profile, account ? new AccountMenu(*account) : nullptr, parent);
    case AppPage::settings:
        return new SettingsPage(settings, setup, parent);
    }
    // Reached only by a page without a case above, which then gets a titled placeholder.
    return m_placeholders.page(page, parent);
}

QWidget* FakeShellPages::onboarding(QWidget* parent) {
    return new OnboardingView(
        OnboardingViewModels{onboardingFlow, signIn, setup, awake, SystemClock::shared()}, parent);
}

QWidget* FakeShellPages::chatSearch(QWidget* parent) {
    if (account == nullptr) {
        return m_placeholders.chatSearch(parent);
    }
    // The overlay's constructor needs the host, so the host starts without a parent and is handed
    // over afterwards. Qt deletes it with the overlay's other children, after ChatSearchOverlay's
    // own destructor has run.
    auto* host = new ShellChatSearchHost(*account);
    auto* overlay = new ChatSearchOverlay(search, *host, SystemClock::shared(), parent);
    host->setParent(overlay);
    return overlay;
}

} // namespace tolm
