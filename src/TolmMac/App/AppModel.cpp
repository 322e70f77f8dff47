/*
 * Builds the application's services, state slices and flows, and stands between them and the
 * views: a read goes to the slice or service holding the value, a command to the collaborator that
 * carries it out. A change comes back as a slice signal, which is passed on as the model's own
 * and, through `announceDerived`, as signals of the values computed from several sources. A change
 * of user id runs in three steps: the profile and chats are reset, the new account is announced,
 * then the setup starts over.
 */
#include "TolmMac/App/AppModel.h"

#include "TolmCore/ProjectCatalog.h"
#include "TolmMac/App/AccountFlows.h"
#include "TolmMac/App/AccountSlice.h"
#include "TolmMac/App/ApplicationUpdate.h"
#include "TolmMac/App/ConnectorCommands.h"
#include "TolmMac/App/ConnectorSetupFlow.h"
#include "TolmMac/App/InstalledAssistants.h"
#include "TolmMac/App/LinkAndSnapshot.h"
#include "TolmMac/App/LoginItem.h"
#include "TolmMac/App/NoticeBoard.h"
#include "TolmMac/App/PendingDecisions.h"
#include "TolmMac/App/PreferencesProblemText.h"
#include "TolmMac/App/PreferencesSlice.h"
#include "TolmMac/App/PreferencesStore.h"
#include "TolmMac/App/RefreshLoop.h"
#include "TolmMac/App/SessionActions.h"
#include "TolmMac/App/SessionSlice.h"
#include "TolmMac/Auth/AuthService.h"
#include "TolmMac/Backend/AssistantSocket.h"
#include "TolmMac/Backend/BackendClient.h"
#include "TolmMac/Chat/TolmChatClient.h"
#include "TolmMac/Chat/TolmChatStore.h"
#include "TolmMac/Support/DetachedTask.h"
#include "TolmMac/Support/Log.h"

#include <QPointer>

namespace tolm {

namespace {

// A QCoro task starts running when it is called, so the profile request is under way while the
// user is refreshed. The user is taken by value to live in the coroutine's frame; the two services
// have to outlive the task.
QCoro::Task<ProfileStore::LoadResult> loadProfile(BackendClient* backend, AuthService* auth, AuthUser shown) {
    // Both requests run at once; the user falls back to the one shown when its reload fails.
    QCoro::Task<std::optional<AccountProfile>> profile = backend->profile();
    AuthUser user = shown;
    try {
        user = co_await auth->refreshUser();
    } catch (const std::exception&) {
        // The user shown stands.
    }
    std::optional<AccountProfile> loaded = co_await std::move(profile);
    co_return ProfileStore::LoadResult(std::move(loaded), std::move(user));
}

// Says once that the settings file was damaged or cannot be saved.
void tellPreferencesProblems(AppModel& model, PreferencesStore& store) {
    if (const std::optional<QString> problem =
            PreferencesProblemText::atStart(store, model.services().home)) {
        model.showNotice(Notice::Tone::warning, *problem);
    }
    // The handler stays with the store, so the model is held by a `QPointer`, which turns null
    // when the model is destroyed; a later write failure then does nothing.
    store.setWriteFailureHandler([model = QPointer<AppModel>(&model), &store] {
        if (model) {
            model->showNotice(Notice::Tone::warning,
                              PreferencesProblemText::writeRefused(store, model->services().home));
        }
    });
}

} // namespace

// Parts are built in the order they are handed to each other. Members initialise in the order the
// class declares them, so `m_notices` has to stay declared before `m_preferences`, which is given
// a reference to it.
AppModel::AppModel(AppServices services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_session(std::make_unique<SessionSlice>())
    , m_accountSlice(std::make_unique<AccountSlice>())
    , m_notices(std::make_unique<NoticeBoard>())
    , m_preferences(std::make_unique<PreferencesSlice>(m_services.preferences, m_services.home, *m_notices)) {
    connect(m_notices.get(), &NoticeBoard::noticeChanged, this, &AppModel::noticeChanged);
    relay(m_session.get(), &SessionSlice::snapshotChanged, &AppModel::snapshotChanged, snapshotSource);
    relay(m_session.get(), &SessionSlice::snapshotLoadedChanged, &AppModel::snapshotLoadedChanged);
    relay(m_session.get(), &SessionSlice::snapshotErrorChanged, &AppModel::snapshotErrorChanged);
    relay(m_session.get(), &SessionSlice::linkChanged, &AppModel::linkChanged);
    relay(m_session.get(), &SessionSlice::localChanged, &AppModel::localChanged, localSource);
    relay(m_session.get(), &SessionSlice::answeringInboxChanged, &AppModel::answeringInboxChanged);
    relay(m_session.get(), &SessionSlice::inboxErrorsChanged, &AppModel::inboxErrorsChanged);
    // These three connections carry a user change in order: stores reset, views told, setup
    // started over. The slice's `userChanged` is not the model's signal of the same name, which
    // `announceDerived` emits for the derived user.
    connect(m_accountSlice.get(), &AccountSlice::userChanging, this, &AppModel::letGoOfOldUser);
    relay(m_accountSlice.get(), &AccountSlice::accountChanged, &AppModel::accountChanged, accountSource);
    connect(m_accountSlice.get(), &AccountSlice::userChanged, this, &AppModel::startOverForNewUser);
    relay(m_accountSlice.get(), &AccountSlice::signingInChanged, &AppModel::signingInChanged);
    relay(m_accountSlice.get(), &AccountSlice::signInErrorChanged, &AppModel::signInErrorChanged);
    relay(m_accountSlice.get(), &AccountSlice::emailCodeSentChanged, &AppModel::emailCodeSentChanged);
    relay(m_preferences.get(), &PreferencesSlice::onboardingCompleteChanged,
          &AppModel::onboardingCompleteChanged, onboardingSource);
    relay(m_preferences.get(), &PreferencesSlice::automaticConnectorUpdatesChanged,
          &AppModel::automaticConnectorUpdatesChanged);
    relay(m_preferences.get(), &PreferencesSlice::quibRunsWithoutAskingChanged,
          &AppModel::quibRunsWithoutAskingChanged);
    relay(m_preferences.get(), &PreferencesSlice::savedFoldersChanged, &AppModel::savedFoldersChanged,
          foldersSource);
    m_update = std::make_unique<ApplicationUpdate>(
        ApplicationUpdate::Feed{m_services.transport, m_services.environment.updateFeedURL(),
                                m_services.shortVersion, m_services.environment.websiteURL.host()},
        m_services.clock, *m_notices);
    connect(m_update.get(), &ApplicationUpdate::offeredChanged, this, &AppModel::updateChanged);
    m_assistants = std::make_unique<InstalledAssistants>(m_services.home, m_services.applications);
    connect(m_assistants.get(), &InstalledAssistants::installsChanged, this, &AppModel::installsChanged);
    m_loginItem = std::make_unique<LoginItem>(m_services.launchAtLogin, *m_notices);
    connect(m_loginItem.get(), &LoginItem::wantedChanged, this, &AppModel::openAtLoginChanged);
    m_awake = std::make_unique<AwakeController>(m_services.awake);
    m_profile = std::make_unique<ProfileStore>(m_services.clock, m_services.loadImage);
    m_webSignIn = std::make_unique<WebSignIn>(m_services.webAuthSessions);
    m_stats = LocalStats::load(m_services.preferences, m_services.clock.nowMilliseconds() / 1000.0);

    m_auth = std::make_unique<AuthService>(m_services.environment, m_services.keychain, m_services.transport,
                                           m_services.clock);
    // The token source holds a plain pointer. The class declares `m_auth` before the chat store,
    // backend, connector and socket, and members are destroyed in reverse, so the auth service is
    // still there while those are taken down.
    AuthService* auth = m_auth.get();
    const ServiceClient::TokenSource token = [auth](bool forceRefresh) {
        return auth->accessToken(forceRefresh);
    };
    m_chat = std::make_unique<TolmChatStore>(
        std::make_shared<TolmChatClient>(m_services.transport, m_services.environment.apiBaseURL, token),
        m_services.clock);
    m_backend = std::make_unique<BackendClient>(m_services.transport, m_services.environment, token);
    if (m_services.connectorService) {
        m_connector = m_services.connectorService(ConnectorPaths(m_services.home));
    } else {
        m_connector =
            std::make_unique<ConnectorService>(m_services.environment, ConnectorPaths(m_services.home),
                                               m_services.transport, m_services.system, m_services.connector);
    }
    m_socket = std::make_unique<AssistantSocket>(m_services.environment.socketURL(), token, m_services.clock,
                                                 m_services.timers, m_services.sockets);

    // Comes before the refresh loop, which takes a reference to it, just as the setup flow comes
    // before the connector commands.
    m_linkAndSnapshot = std::make_unique<LinkAndSnapshot>(LinkAndSnapshot::Collaborators{
        .account = *m_accountSlice,
        .session = *m_session,
        .preferences = *m_preferences,
        .notices = *m_notices,
        .backend = *m_backend,
        .connector = *m_connector,
        .socket = *m_socket,
        .notifier = m_services.notifier,
        .clock = m_services.clock,
        .home = m_services.home,
        .inView = [this](const QString& conversationKey) { return conversationInView(conversationKey); },
    });
    m_refreshLoop = std::make_unique<RefreshLoop>(*this, *m_linkAndSnapshot);
    m_accountFlows = std::make_unique<AccountFlows>(*this);
    m_setupFlow = std::make_unique<ConnectorSetupFlow>(*this);
    m_connectorCommands = std::make_unique<ConnectorCommands>(*this, *m_setupFlow);
    m_sessionActions = std::make_unique<SessionActions>(*this, m_services.terminal);

    // The profile and the socket have no model signal to relay, so they go straight to
    // `announceDerived`. Both profile signals matter, because `user()` compares the owner as well
    // as reading the name.
    connect(m_profile.get(), &ProfileStore::nameChanged, this, [this] { announceDerived(profileSource); });
    connect(m_profile.get(), &ProfileStore::ownerChanged, this, [this] { announceDerived(profileSource); });
    connect(m_socket.get(), &AssistantSocket::stateChanged, this, [this] { announceDerived(socketSource); });
    // Taken as the baseline without a signal, so later changes are compared with real values
    // instead of the defaults. It has to follow the socket, whose state `pendingDecisions()`
    // reads.
    m_announced = derive();
    tellPreferencesProblems(*this, m_services.preferences);

    const std::optional<QString> preview =
        m_services.environmentVariable ? m_services.environmentVariable(QStringLiteral("TOLM_PREVIEW"))
                                       : std::nullopt;
    // An unset variable leaves `preview` empty, which compares unequal to "1". Anything added
    // after this return is skipped in a preview as well.
    if (preview == QStringLiteral("1")) {
        return;
    }
    m_preferences->writeQuibRunPreference();
}

// Defined here, where the collaborator types are complete: the header only forward-declares many
// of them, and `unique_ptr` needs the full type to delete its object.
AppModel::~AppModel() = default;

void AppModel::setShowingChatSearch(bool value) {
    assign(m_showingChatSearch, value, &AppModel::showingChatSearchChanged);
}

void AppModel::setLaunchSplashFinished(bool value) {
    assign(m_launchSplashFinished, value, &AppModel::launchSplashFinishedChanged);
}

// The model's own signal goes out first, then those of the derived values. The template is private
// and used in this file alone, so its body can stay out of the header.
template <typename Slice>
void AppModel::relay(Slice* slice, void (Slice::*sliceChanged)(), void (AppModel::*changed)(),
                     unsigned sources) {
    connect(slice, sliceChanged, this, [this, changed, sources] {
        Q_EMIT(this->*changed)();
        announceDerived(sources);
    });
}

// Runs while `account()` still returns the old user, so the new id has to come from the argument;
// it is empty on a sign-out.
void AppModel::letGoOfOldUser(const std::optional<QString>& newUserId) {
    // The stores belong to the new user before anyone hears of the change: a page that reloads on it asks
    // for that user's profile and chats, and a reset after its request would drop them.
    m_profile->reset(newUserId);
    m_chat->reset(newUserId);
}

// Runs after `accountChanged` has gone out. The progress is cleared last, so it also overwrites
// whatever the setup flow sets while handling `userChanged()`. The null check covers an account
// change before the constructor has built the flow.
void AppModel::startOverForNewUser() {
    cancelAutomaticSetup();
    m_automaticSetupFor.reset();
    if (m_setupFlow) {
        m_setupFlow->userChanged();
    }
    setSetup(SetupProgress());
}

const AccountState& AppModel::account() const {
    return m_accountSlice->account();
}

const LinkState& AppModel::link() const {
    return m_session->link();
}

const ConnectorLocalState& AppModel::local() const {
    return m_session->local();
}

const MacSnapshot& AppModel::snapshot() const {
    return m_session->snapshot();
}

bool AppModel::snapshotLoaded() const {
    return m_session->snapshotLoaded();
}

const std::optional<QString>& AppModel::snapshotError() const {
    return m_session->snapshotError();
}

const AssistantInstalls& AppModel::installs() const {
    return m_assistants->installs();
}

void AppModel::setSetup(SetupProgress value) {
    assign(m_setup, std::move(value), &AppModel::setupChanged);
}

// The reload does not depend on the result of `assign`: choosing the profile page twice in a row
// emits one `pageChanged` but asks for two reloads.
void AppModel::setPage(Page value) {
    assign(m_page, value, &AppModel::pageChanged);
    if (value == Page::profile) {
        startProfileRefresh(true);
    }
}

void AppModel::setOpenSessionKey(std::optional<QString> value) {
    assign(m_openSessionKey, std::move(value), &AppModel::openSessionKeyChanged);
}

const QStringList& AppModel::savedFolders() const {
    return m_preferences->savedFolders();
}

const std::optional<Notice>& AppModel::notice() const {
    return m_notices->notice();
}

void AppModel::setNotice(std::optional<Notice> value) {
    m_notices->setNotice(std::move(value));
}

void AppModel::showNotice(Notice::Tone tone, const QString& text) {
    m_notices->show(tone, text);
}

void AppModel::setStats(LocalStats value) {
    assign(m_stats, std::move(value), &AppModel::statsChanged);
}

void AppModel::saveStats() {
    m_stats.save(m_services.preferences);
}

const std::optional<AppRelease>& AppModel::update() const {
    return m_update->offered();
}

bool AppModel::onboardingComplete() const {
    return m_preferences->onboardingComplete();
}

void AppModel::setOnboardingComplete(bool value) {
    m_preferences->setOnboardingComplete(value);
}

bool AppModel::automaticConnectorUpdates() const {
    return m_preferences->automaticConnectorUpdates();
}

void AppModel::setAutomaticConnectorUpdates(bool value) {
    m_preferences->setAutomaticConnectorUpdates(value);
}

bool AppModel::quibRunsWithoutAsking() const {
    return m_preferences->quibRunsWithoutAsking();
}

void AppModel::setQuibRunsWithoutAsking(bool value) {
    m_preferences->setQuibRunsWithoutAsking(value);
}

bool AppModel::openAtLogin() const {
    return m_loginItem->wanted();
}

void AppModel::setOpenAtLogin(bool value) {
    m_loginItem->setWanted(value);
}

bool AppModel::signingIn() const {
    return m_accountSlice->signingIn();
}

const std::optional<QString>& AppModel::signInError() const {
    return m_accountSlice->signInError();
}

bool AppModel::emailCodeSent() const {
    return m_accountSlice->emailCodeSent();
}

void AppModel::setWindowVisible(bool value) {
    assign(m_windowVisible, value, &AppModel::windowVisibleChanged);
}

const QSet<QString>& AppModel::answeringInbox() const {
    return m_session->answeringInbox();
}

const QHash<QString, QString>& AppModel::inboxErrors() const {
    return m_session->inboxErrors();
}

// The owner is compared because the profile is reset before the account changes, so for a moment
// they can belong to different users. With account "a" and a profile owned by "b", the account's
// own name is kept. The name goes into a copy; the stored account is untouched.
std::optional<AuthUser> AppModel::user() const {
    if (!account().isSignedIn()) {
        return std::nullopt;
    }
    AuthUser user = *account().user;
    if (m_profile->owner() == user.id && m_profile->name()) {
        user.name = m_profile->name();
    }
    return user;
}

std::optional<QString> AppModel::thisDeviceId() const {
    return m_session->thisDeviceId();
}

std::optional<MacDevice> AppModel::thisDevice() const {
    return m_session->thisDevice();
}

QList<MacSession> AppModel::thisMacSessions() const {
    return m_session->thisMacSessions();
}

bool AppModel::thisMacBusy() const {
    return m_session->thisMacBusy();
}

// The inputs match the sources that `announceDerived` lists for projects: snapshot, local state
// and saved folders. A further input here needs its source there too, or its changes would go
// unannounced.
QList<ProjectSummary> AppModel::projects() const {
    return ProjectCatalog::build(snapshot(), thisDeviceId(), savedFolders());
}

QList<PendingDecision> AppModel::pendingDecisions() const {
    return PendingDecisions::merge(snapshot().decisions, m_socket->state());
}

// Also true while the stored session is still loading, as `user()` is empty then.
bool AppModel::needsOnboarding() const {
    return !user() || !onboardingComplete();
}

void AppModel::setAutomaticSetup(std::optional<QString> userId, std::optional<std::stop_source> stop) {
    m_automaticSetupFor = std::move(userId);
    m_automaticSetup = std::move(stop);
}

// `request_stop` only asks; the setup ends when it acts on its token. Tokens share the source's
// state, so dropping the source does not take the request back. The remembered user id stays, and
// `startOverForNewUser` clears it.
void AppModel::cancelAutomaticSetup() {
    if (m_automaticSetup) {
        m_automaticSetup->request_stop();
        m_automaticSetup.reset();
    }
}

// Does nothing when nobody is signed in. The load carries its own copy of the user, so a user
// change while it runs does not alter whom it was asked for. The lambda is not a coroutine: it
// passes its captures to `loadProfile`, whose frame copies them, so they stay valid after the
// lambda is gone.
QCoro::Task<> AppModel::refreshProfile(bool force) {
    const std::optional<AuthUser> shown = user();
    if (!shown) {
        co_return;
    }
    BackendClient* backend = m_backend.get();
    AuthService* auth = m_auth.get();
    const AuthUser userShown = *shown;
    ProfileStore::Load load = [backend, auth, userShown] { return loadProfile(backend, auth, userShown); };
    // Awaited by name: this compiler destroys a temporary argument of an awaited call twice.
    QCoro::Task<> refreshing = m_profile->refresh(userShown.id, force, std::move(load));
    co_await std::move(refreshing);
}

void AppModel::startProfileRefresh(bool force) {
    runDetached(this, [this, force] { return refreshProfile(force); });
}

// The steps before the `co_await` finish within the call itself, so the statistics are saved even
// when the last step takes long.
QCoro::Task<> AppModel::prepareToQuit() {
    cancelAutomaticSetup();
    m_chat->reset(std::nullopt);
    saveStats();
    co_await m_awake->prepareToQuit();
}

// A missing `applicationActive` function counts as not in front, and an empty `m_openSessionKey`
// equals no key, not even an empty one.
bool AppModel::conversationInView(const QString& conversationKey) const {
    return m_services.applicationActive && m_services.applicationActive() && m_page == Page::sessions &&
           m_openSessionKey == conversationKey;
}

void AppModel::showMainWindow() {
    Q_EMIT mainWindowRequested();
}

// A missing entry gives an invalid variant, which fails the type check just as a number would. The
// page is set before the window is asked for, so the window comes forward already showing it.
void AppModel::openNotification(const QVariantMap& userInfo) {
    const QVariant page = userInfo.value(QStringLiteral("page"));
    if (page.typeId() == QMetaType::QString) {
        if (const std::optional<Page> named = AppPages::fromRawValue(page.toString())) {
            setPage(*named);
        }
    }
    showMainWindow();
}

// From here on calls are handed to the collaborators. The functions that return a task pass on the
// collaborator's own and are not coroutines themselves.
QCoro::Task<> AppModel::start() {
    return m_refreshLoop->start();
}

QCoro::Task<> AppModel::refresh() {
    return m_refreshLoop->refresh();
}

void AppModel::computeLink() {
    m_linkAndSnapshot->computeLink();
}

QCoro::Task<> AppModel::approveThisMacIfWaiting(std::optional<QString> expected) {
    return m_linkAndSnapshot->approveThisMacIfWaiting(std::move(expected));
}

void AppModel::socketEvent(const AssistantServerEvent& event) {
    m_linkAndSnapshot->socketEvent(event);
}

void AppModel::awakeEnded(const AwakeEnd& end) {
    m_linkAndSnapshot->awakeEnded(end);
}

void AppModel::forgetSnapshots() {
    m_linkAndSnapshot->forgetRequests();
}

void AppModel::rereadLocal() {
    m_linkAndSnapshot->rereadLocal();
}

QCoro::Task<> AppModel::connectThisMac() {
    return m_setupFlow->connectThisMac();
}

QCoro::Task<> AppModel::relinkThisMac() {
    return m_setupFlow->relinkThisMac();
}

QString AppModel::setupMessage(const std::optional<ConnectorSetupFailure>& failure) {
    return ConnectorSetupFlow::setupMessage(failure);
}

QCoro::Task<> AppModel::startAutomaticSetup() {
    return m_connectorCommands->startAutomaticSetup();
}

QCoro::Task<> AppModel::startConnector() {
    return m_connectorCommands->startConnector();
}

QCoro::Task<> AppModel::stopConnector() {
    return m_connectorCommands->stopConnector();
}

QCoro::Task<> AppModel::restartConnectorForUpdate() {
    return m_connectorCommands->restartConnectorForUpdate();
}

QCoro::Task<> AppModel::setThisMacEnabled(bool enabled) {
    return m_sessionActions->setThisMacEnabled(enabled);
}

QCoro::Task<> AppModel::removeDevice(MacDevice device) {
    return m_sessionActions->removeDevice(std::move(device));
}

QCoro::Task<> AppModel::open(MacSession session) {
    return m_sessionActions->open(std::move(session));
}

bool AppModel::send(const QString& text) {
    return m_sessionActions->send(text);
}

void AppModel::answer(const TerminalDecision& decision, const DecisionAnswer& answer) {
    m_sessionActions->answer(decision, answer);
}

void AppModel::review(const PendingDecision& decision) {
    m_sessionActions->review(decision);
}

// Unlike the overload for a terminal decision this returns a task, so both arguments come by
// value: a reference could dangle once the task is suspended.
QCoro::Task<> AppModel::answer(PendingDecision decision, DecisionAnswer answer) {
    return m_sessionActions->answer(std::move(decision), std::move(answer));
}

void AppModel::addFolders(const QList<QUrl>& urls) {
    m_sessionActions->addFolders(urls);
}

void AppModel::removeSavedFolder(const QString& path) {
    m_sessionActions->removeSavedFolder(path);
}

void AppModel::openInTerminal(AssistantProvider provider, const ProjectSummary& project) {
    m_sessionActions->openInTerminal(provider, project);
}

// The initialiser is positional, so the order has to match the members of `Derived`.
AppModel::Derived AppModel::derive() const {
    return Derived{user(),     thisDevice(),       thisMacSessions(),
                   projects(), pendingDecisions(), needsOnboarding()};
}

// Without a socket the constructor is still running and `pendingDecisions()` cannot be computed;
// the baseline taken later covers such changes. Otherwise the bits pick what to recompute:
// `snapshotSource` is 16, which misses the `person` mask 7 but meets 24, 56 and 80, so the user
// and onboarding are left alone.
void AppModel::announceDerived(unsigned changedSources) {
    if (!m_socket || changedSources == noSource) {
        return;
    }
    const auto madeOf = [changedSources](unsigned sources) { return (changedSources & sources) != 0; };
    const bool person = madeOf(accountSource | profileSource | onboardingSource);
    const bool thisMac = madeOf(snapshotSource | localSource);
    const bool projects = madeOf(snapshotSource | localSource | foldersSource);
    const bool decisions = madeOf(snapshotSource | socketSource);
    // Compares with the value last announced, so a new snapshot that leaves the projects equal
    // emits no `projectsChanged`.
    const auto update = [](auto& announced, auto now) {
        if (announced == now) {
            return false;
        }
        announced = std::move(now);
        return true;
    };
    // Emitted after every recomputation, so a listener reads the new values of all of them.
    const bool userChanges = person && update(m_announced.user, user());
    const bool deviceChanges = thisMac && update(m_announced.thisDevice, thisDevice());
    const bool sessionsChanges = thisMac && update(m_announced.thisMacSessions, thisMacSessions());
    const bool projectsChange = projects && update(m_announced.projects, this->projects());
    const bool decisionsChange = decisions && update(m_announced.pendingDecisions, pendingDecisions());
    const bool onboardingChanges = person && update(m_announced.needsOnboarding, needsOnboarding());
    // `m_announced` is up to date by now, so a listener that causes another change starts a nested
    // pass against the new values and the same difference is not announced twice. The flags are
    // locals, so that pass does not cancel the signals still due here.
    if (userChanges) {
        Q_EMIT userChanged();
    }
    if (deviceChanges) {
        Q_EMIT thisDeviceChanged();
    }
    if (sessionsChanges) {
        Q_EMIT thisMacSessionsChanged();
    }
    if (projectsChange) {
        Q_EMIT projectsChanged();
    }
    if (decisionsChange) {
        Q_EMIT pendingDecisionsChanged();
    }
    if (onboardingChanges) {
        Q_EMIT needsOnboardingChanged();
    }
}

} // namespace tolm
