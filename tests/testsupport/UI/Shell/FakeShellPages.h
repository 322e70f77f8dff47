#pragma once

#include "TolmMac/UI/Shell/ShellPages.h"
#include "testsupport/UI/Awake/FakeAwakeControls.h"
#include "testsupport/UI/Chat/FakeChatPage.h"
#include "testsupport/UI/Chat/ScriptedChatSearchStore.h"
#include "testsupport/UI/Home/FakeAssistantToolsFeed.h"
#include "testsupport/UI/Home/FakeHomeModels.h"
#include "testsupport/UI/Onboarding/FakeOnboardingModel.h"
#include "testsupport/UI/Onboarding/FakeSignInModel.h"
#include "testsupport/UI/Projects/FakeProjectsModels.h"
#include "testsupport/UI/Sessions/FakeSessionsModels.h"
#include "testsupport/UI/Settings/FakeProfileFeed.h"
#include "testsupport/UI/Settings/FakeSettingsModel.h"
#include "testsupport/UI/Shell/FakeShellModel.h"

namespace tolm {

// Every page over hand-set models: the window as the application shows it, without the
// application model. The models are public so that a test or the gallery sets the state the pages show.
class FakeShellPages final : public ShellPages {
public:
    QWidget* page(AppPage page, QWidget* parent) override;
    QWidget* onboarding(QWidget* parent) override;
    QWidget* chatSearch(QWidget* parent) override;

    testing::FakeChatPageStore chat;
    testing::FakeChatPageHost chatHost;
    FakeHomeCommands homeCommands;
    FakeHomeAwake homeAwake;
    testing::FakeAssistantToolsFeed tools;
    FakeSessionsModels sessions;
    FakeProjectsModels projects;
    FakeAwakeControls awake;
    FakeProfileFeed profile;
    FakeSettingsModel settings;
    FakeHomeFeed setup;
    // The first-run flow; its connect and lid-closed steps read `setup` and `awake`.
    FakeOnboardingModel onboardingFlow;
    FakeSignInModel signIn;
    testing::ScriptedChatSearchStore search;
    // The model the profile page's account menu and the chat search panel act on; without one the page shows
    // no menu and the search is a plain panel.
    ShellModel* account = nullptr;

private:
    PlaceholderShellPages m_placeholders;
};

} // namespace tolm
