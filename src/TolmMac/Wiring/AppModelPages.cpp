/*
 * Builds each page together with the models it reads, then makes those models children of the page
 * so that they are deleted with it. What pages can share, such as the commands, the folder helpers
 * and the home views' models, stays in this object and is handed out by reference. This object,
 * the application model and the timers must therefore outlive the pages. Callers come in through
 * page(), onboarding() and chatSearch(), and each call makes a new widget.
 */
#include "TolmMac/Wiring/AppModelPages.h"

#include "TolmMac/App/AppModel.h"
#include "TolmMac/UI/Awake/AwakePage.h"
#include "TolmMac/UI/Awake/ControllerAwakeControls.h"
#include "TolmMac/UI/Chat/ChatSearchOverlay.h"
#include "TolmMac/UI/Chat/TolmChatPageStore.h"
#include "TolmMac/UI/Chat/TolmChatPageView.h"
#include "TolmMac/UI/Chat/TolmChatSearchStore.h"
#include "TolmMac/UI/Chat/TolmChatTaskFeeds.h"
#include "TolmMac/UI/Chat/TolmComputerTaskView.h"
#include "TolmMac/UI/Home/AwakeControllerHome.h"
#include "TolmMac/UI/Onboarding/OnboardingView.h"
#include "TolmMac/UI/Projects/ProjectsPage.h"
#include "TolmMac/UI/Sessions/AssistantSocketConversation.h"
#include "TolmMac/UI/Sessions/SessionsPage.h"
#include "TolmMac/UI/Settings/ProfilePage.h"
#include "TolmMac/UI/Settings/SettingsPage.h"
#include "TolmMac/UI/Shell/AccountMenu.h"
#include "TolmMac/UI/Shell/PlaceholderPage.h"
#include "TolmMac/Wiring/AppModelAssistantTools.h"
#include "TolmMac/Wiring/AppModelChatPageHost.h"
#include "TolmMac/Wiring/AppModelChatSearchHost.h"
#include "TolmMac/Wiring/AppModelDecisionsFeed.h"
#include "TolmMac/Wiring/AppModelHomeCommands.h"
#include "TolmMac/Wiring/AppModelHomeFeed.h"
#include "TolmMac/Wiring/AppModelOnboarding.h"
#include "TolmMac/Wiring/AppModelProfileFeed.h"
#include "TolmMac/Wiring/AppModelProjectCommands.h"
#include "TolmMac/Wiring/AppModelProjectsFeed.h"
#include "TolmMac/Wiring/AppModelSessionCommands.h"
#include "TolmMac/Wiring/AppModelSessionsFeed.h"
#include "TolmMac/Wiring/AppModelSettings.h"
#include "TolmMac/Wiring/AppModelSignIn.h"

#include <QDesktopServices>

namespace tolm {

namespace {

// The models go with the page, after its own destructor has run.
QWidget* owning(QWidget* page, std::initializer_list<QObject*> models) {
    // The parent deletes its children, so only models made with plain new and not yet owned belong
    // here. One held by a unique_ptr member, such as m_homeFeed, would be deleted twice.
    for (QObject* model : models) {
        model->setParent(page);
    }
    return page;
}

} // namespace

AppModelPages::AppModelPages(AppModel& model, TimerFactory& timers, OpenUrl openUrl, ShellModel* account)
    : m_model(model)
    , m_timers(timers)
    , m_openUrl(std::move(openUrl))
    , m_account(account)
    , m_sessionCommands(std::make_unique<AppModelSessionCommands>(model))
    , m_projectCommands(std::make_unique<AppModelProjectCommands>(model)) {}

// Defined here because the header only declares the classes held by the unique_ptrs, and deleting
// them needs their full definitions.
AppModelPages::~AppModelPages() = default;

AppModelPages::OpenUrl AppModelPages::desktopOpenUrl() {
    return [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

QWidget* AppModelPages::chatPage(QWidget* parent) {
    // m_homeFeed stands for all four home models: they are made together at the first chat page,
    // and later chat pages find it set and reuse them.
    if (!m_homeFeed) {
        m_homeFeed = std::make_unique<AppModelHomeFeed>(m_model);
        m_homeCommands = std::make_unique<AppModelHomeCommands>(m_model);
        m_homeAwake = std::make_unique<AwakeControllerHome>(m_model.awake());
        m_homeTools = std::make_unique<AppModelAssistantTools>(m_model);
    }
    auto* store = new TolmChatPageStore(m_model.chat());
    auto* host = new AppModelChatPageHost(m_model);
    auto* taskFeeds = new TolmChatTaskFeeds(m_model.chat());
    const HomeViewModels home{*m_homeFeed, *m_homeCommands, *m_homeAwake, *m_homeTools, m_timers};
    const Clock& clock = m_model.services().clock;
    // A local reference lets the function below capture the timers themselves and not this object.
    TimerFactory& timers = m_timers;
    ChatPageModels models{*store, *host, home, clock, timers};
    // The function outlives this call. The captured references stay valid because they name the
    // model's clock and the timers, not local objects, and taskFeeds lives until the page's
    // children are deleted. The card gets no parent here, so whoever asks for it must take it
    // over.
    models.taskCards = [taskFeeds, &clock, &timers](const TolmComputerTaskReference& reference) -> QWidget* {
        return new TolmComputerTaskView(reference, *taskFeeds, clock, timers);
    };
    auto* page = new TolmChatPageView(std::move(models), parent);
    return owning(page, {store, host, taskFeeds});
}

QWidget* AppModelPages::sessionsPage(QWidget* parent) {
    auto* sessions = new AppModelSessionsFeed(m_model);
    auto* decisions = new AppModelDecisionsFeed(m_model);
    // The feeds and the conversation are new for each page, while the commands and the folder
    // opener are shared.
    auto* conversation = new AssistantSocketConversation(m_model.socket());
    auto* page = new SessionsPage(
        SessionsViewModels{*sessions, *decisions, *conversation, *m_sessionCommands, m_folders}, parent);
    return owning(page, {sessions, decisions, conversation});
}

QWidget* AppModelPages::projectsPage(QWidget* parent) {
    auto* feed = new AppModelProjectsFeed(m_model);
    auto* page =
        new ProjectsPage(ProjectsViewModels{*feed, *m_projectCommands, m_folderChooser, m_folders}, parent);
    return owning(page, {feed});
}

QWidget* AppModelPages::awakePage(QWidget* parent) {
    AppModel& model = m_model;
    auto* controls = new ControllerAwakeControls(model.awake(), [&model] { return model.thisMacBusy(); });
    // Whether this Mac is busy is asked through the function above, which can't announce a change.
    // A new snapshot is taken as the moment to ask again.
    QObject::connect(&model, &AppModel::snapshotChanged, controls, &AwakeControls::tasksBusyChanged);
    return owning(new AwakePage(*controls, m_timers, parent), {controls});
}

QWidget* AppModelPages::profilePage(QWidget* parent) {
    auto* feed = new AppModelProfileFeed(m_model);
    return owning(new ProfilePage(*feed, m_account ? new AccountMenu(*m_account) : nullptr, parent), {feed});
}

QWidget* AppModelPages::settingsPage(QWidget* parent) {
    auto* settings = new AppModelSettings(m_model, m_openUrl);
    // A feed of its own, not the shared m_homeFeed, because owning() gives it to the page.
    auto* setup = new AppModelHomeFeed(m_model);
    return owning(new SettingsPage(*settings, *setup, parent), {settings, setup});
}

QWidget* AppModelPages::page(AppPage page, QWidget* parent) {
    // Without a default label the compiler can warn about an AppPage value that has no case. Such
    // a value leaves the switch and gets the placeholder page.
    switch (page) {
    case AppPage::sessions:
        return sessionsPage(parent);
    case AppPage::projects:
        return projectsPage(parent);
    case AppPage::awake:
        return awakePage(parent);
    case AppPage::profile:
        return profilePage(parent);
    case AppPage::settings:
        return settingsPage(parent);
    case AppPage::home:
        return chatPage(parent);
    }
    return new PlaceholderPage(PlaceholderPage::pageTitle(page), parent);
}

QWidget* AppModelPages::onboarding(QWidget* parent) {
    auto* flow = new AppModelOnboarding(m_model);
    auto* signIn = new AppModelSignIn(m_model.environment(), m_model.accountSlice(), m_model.accountFlows());
    auto* setup = new AppModelHomeFeed(m_model);
    // During onboarding the tasks always count as not busy, so no signal about them is connected,
    // unlike in awakePage().
    auto* awake = new ControllerAwakeControls(m_model.awake(), [] { return false; });
    auto* view = new OnboardingView(OnboardingViewModels{*flow, *signIn, *setup, *awake, m_timers}, parent);
    return owning(view, {flow, signIn, setup, awake});
}

QWidget* AppModelPages::chatSearch(QWidget* parent) {
    auto* store = new TolmChatSearchStore(m_model.chat());
    auto* host = new AppModelChatSearchHost(m_model);
    return owning(new ChatSearchOverlay(*store, *host, m_timers, parent), {store, host});
}

} // namespace tolm
