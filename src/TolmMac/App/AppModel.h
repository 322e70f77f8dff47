#pragma once

#include "TolmAwakeShared/AwakeEnd.h"
#include "TolmCore/AssistantServerEvent.h"
#include "TolmCore/ConnectorLocalState.h"
#include "TolmCore/ConnectorSetupResult.h"
#include "TolmCore/DecisionAnswer.h"
#include "TolmCore/MacDevice.h"
#include "TolmCore/MacSnapshot.h"
#include "TolmCore/PendingDecision.h"
#include "TolmCore/ProjectSummary.h"
#include "TolmCore/TerminalDecision.h"
#include "TolmMac/App/AccountState.h"
#include "TolmMac/App/AppPage.h"
#include "TolmMac/App/AppRelease.h"
#include "TolmMac/App/AppServices.h"
#include "TolmMac/App/LinkState.h"
#include "TolmMac/App/LocalStats.h"
#include "TolmMac/App/Notice.h"
#include "TolmMac/App/SetupProgress.h"
#include "TolmMac/Auth/OAuthProvider.h"
#include "TolmMac/Connector/AssistantInstall.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stop_token>

namespace tolm {

class AccountFlows;
class AccountSlice;
class PreferencesSlice;
class SessionSlice;
class ApplicationUpdate;
class InstalledAssistants;
class LoginItem;
class NoticeBoard;
class ConnectorCommands;
class ConnectorSetupFlow;
class SessionActions;
class AssistantSocket;
class AuthService;
class LinkAndSnapshot;
class RefreshLoop;
class BackendClient;
class TolmChatStore;

// The one state of the application that the views read and call. It builds every service from one set of
// platform layers and owns them for its life; the state lives in slice owners that only their flows write,
// and the flows live in small collaborators. Each slice of state a view shows has its own notify signal,
// emitted only when the value really changed; a write of an equal value still runs the slice's reaction
// (a page's refresh, a preference write).
class AppModel final : public QObject {
    Q_OBJECT

public:
    using Page = AppPage;

    // Builds in order: the awake controller, profile store and web sign-in; the initial state and the
    // statistics; the auth service; the chat client and store; the backend client; the connector service;
    // the assistant socket; then reads the preferences and, unless TOLM_PREVIEW is "1", writes the Zudivuv
    // run preference for the connector. Starts nothing.
    explicit AppModel(AppServices services, QObject* parent = nullptr);
    ~AppModel() override;

    const AppServices& services() const { return m_services; }
    const AppEnvironment& environment() const { return m_services.environment; }
    AwakeController& awake() { return *m_awake; }
    ProfileStore& profile() { return *m_profile; }
    WebSignIn& webSignIn() { return *m_webSignIn; }
    AuthService& auth() { return *m_auth; }
    TolmChatStore& chat() { return *m_chat; }
    BackendClient& backend() { return *m_backend; }
    ConnectorServing& connector() { return *m_connector; }
    AssistantSocket& socket() { return *m_socket; }

    bool showingChatSearch() const { return m_showingChatSearch; }
    void setShowingChatSearch(bool value);
    bool launchSplashFinished() const { return m_launchSplashFinished; }
    void setLaunchSplashFinished(bool value);
    // The slices of state, each written only by the flows that own it.
    SessionSlice& sessionSlice() { return *m_session; }
    AccountSlice& accountSlice() { return *m_accountSlice; }
    PreferencesSlice& preferencesSlice() { return *m_preferences; }

    // A change of user id (a sign-in, another user, a sign-out) starts the profile, the chats and the
    // setup progress over for the new user; the same user with a new name or picture resets nothing.
    const AccountState& account() const;
    const LinkState& link() const;
    const ConnectorLocalState& local() const;
    const MacSnapshot& snapshot() const;
    bool snapshotLoaded() const;
    const std::optional<QString>& snapshotError() const;
    InstalledAssistants& assistants() { return *m_assistants; }
    const AssistantInstalls& installs() const;
    const SetupProgress& setup() const { return m_setup; }
    void setSetup(SetupProgress value);
    Page page() const { return m_page; }
    // Showing the profile page reloads the profile every time, also when it is already shown.
    void setPage(Page value);
    const std::optional<QString>& openSessionKey() const { return m_openSessionKey; }
    void setOpenSessionKey(std::optional<QString> value);
    const QStringList& savedFolders() const;
    NoticeBoard& notices() { return *m_notices; }
    const std::optional<Notice>& notice() const;
    void setNotice(std::optional<Notice> value);
    void showNotice(Notice::Tone tone, const QString& text);
    const LocalStats& stats() const { return m_stats; }
    void setStats(LocalStats value);
    void saveStats();
    ApplicationUpdate& applicationUpdate() { return *m_update; }
    const std::optional<AppRelease>& update() const;
    bool onboardingComplete() const;
    void setOnboardingComplete(bool value);
    bool automaticConnectorUpdates() const;
    void setAutomaticConnectorUpdates(bool value);
    bool quibRunsWithoutAsking() const;
    // Writes the connector's run preference first; when that fails the value stays as it was (the caller
    // reads it back) and a warning notice says so.
    void setQuibRunsWithoutAsking(bool value);
    LoginItem& loginItem() { return *m_loginItem; }
    // Whether onboarding adds the application to the login items.
    bool openAtLogin() const;
    void setOpenAtLogin(bool value);
    bool signingIn() const;
    const std::optional<QString>& signInError() const;
    bool emailCodeSent() const;
    bool windowVisible() const { return m_windowVisible; }
    void setWindowVisible(bool value);
    const QSet<QString>& answeringInbox() const;
    const QHash<QString, QString>& inboxErrors() const;

    // Derived on every read.
    // The signed-in user, with the profile's name while the profile belongs to that user.
    std::optional<AuthUser> user() const;
    // This Mac's id at the service, from the connector's configuration.
    std::optional<QString> thisDeviceId() const;
    std::optional<MacDevice> thisDevice() const;
    QList<MacSession> thisMacSessions() const;
    bool thisMacBusy() const;
    QList<ProjectSummary> projects() const;
    QList<PendingDecision> pendingDecisions() const;
    bool needsOnboarding() const;

    // The user id the automatic connector setup ran for, and its stop; a change of user cancels it.
    const std::optional<QString>& automaticSetupFor() const { return m_automaticSetupFor; }
    void setAutomaticSetup(std::optional<QString> userId, std::optional<std::stop_source> stop);
    void cancelAutomaticSetup();

    // One profile reload through the profile store: the service's profile and a fresh user, asked at once.
    QCoro::Task<> refreshProfile(bool force);
    // The same, started and not awaited.
    void startProfileRefresh(bool force);

    // Before the application ends: stops a running automatic setup, empties the chats, saves the
    // statistics and lets a lid-closed hold go. Never fails.
    QCoro::Task<> prepareToQuit();
    // Asks for the main window to come forward, opened again when it was closed.
    void showMainWindow();
    // A click on one of the application's notifications: the main window comes forward on the page its
    // "page" entry names, or on the current page when the entry is missing or names no page.
    void openNotification(const QVariantMap& userInfo);

    // Launch: runs once; restores the session and starts the polling loop.
    QCoro::Task<> start();
    // One refresh pass; never fails.
    QCoro::Task<> refresh();
    // Signing in and out, and the steps after a sign-in.
    AccountFlows& accountFlows() { return *m_accountFlows; }

    // Snapshots, link state and the notifications that follow them; actions apply the snapshots the
    // service returns through it.
    LinkAndSnapshot& linkAndSnapshot() { return *m_linkAndSnapshot; }
    const RefreshLoop& refreshLoop() const { return *m_refreshLoop; }
    void computeLink();
    QCoro::Task<> approveThisMacIfWaiting(std::optional<QString> expected);
    void socketEvent(const AssistantServerEvent& event);
    void awakeEnded(const AwakeEnd& end);
    // Nothing asked for before now is applied any more.
    void forgetSnapshots();
    // Reads the connector's files again.
    void rereadLocal();

    // Linking this Mac and the connector's commands.
    QCoro::Task<> connectThisMac();
    QCoro::Task<> relinkThisMac();
    static QString setupMessage(const std::optional<ConnectorSetupFailure>& failure);
    QCoro::Task<> startAutomaticSetup();
    QCoro::Task<> startConnector();
    QCoro::Task<> stopConnector();
    QCoro::Task<> restartConnectorForUpdate();
    ConnectorSetupFlow& setupFlow() { return *m_setupFlow; }

    // Sessions, decisions and folders.
    QCoro::Task<> setThisMacEnabled(bool enabled);
    QCoro::Task<> removeDevice(MacDevice device);
    QCoro::Task<> open(MacSession session);
    bool send(const QString& text);
    void answer(const TerminalDecision& decision, const DecisionAnswer& answer);
    void review(const PendingDecision& decision);
    QCoro::Task<> answer(PendingDecision decision, DecisionAnswer answer);
    void addFolders(const QList<QUrl>& urls);
    void removeSavedFolder(const QString& path);
    void openInTerminal(AssistantProvider provider, const ProjectSummary& project);

Q_SIGNALS:
    void showingChatSearchChanged();
    void launchSplashFinishedChanged();
    void accountChanged();
    void linkChanged();
    void localChanged();
    void snapshotChanged();
    void snapshotLoadedChanged();
    void snapshotErrorChanged();
    void installsChanged();
    void setupChanged();
    void pageChanged();
    void openSessionKeyChanged();
    void savedFoldersChanged();
    void noticeChanged();
    void statsChanged();
    void updateChanged();
    void onboardingCompleteChanged();
    void automaticConnectorUpdatesChanged();
    void quibRunsWithoutAskingChanged();
    void openAtLoginChanged();
    void signingInChanged();
    void signInErrorChanged();
    void emailCodeSentChanged();
    void windowVisibleChanged();
    void answeringInboxChanged();
    void inboxErrorsChanged();
    // The derived values.
    void userChanged();
    void thisDeviceChanged();
    void thisMacSessionsChanged();
    void projectsChanged();
    void pendingDecisionsChanged();
    void needsOnboardingChanged();
    // The entry brings the main window forward on it.
    void mainWindowRequested();

private:
    struct Derived {
        std::optional<AuthUser> user;
        std::optional<MacDevice> thisDevice;
        QList<MacSession> thisMacSessions;
        QList<ProjectSummary> projects;
        QList<PendingDecision> pendingDecisions;
        bool needsOnboarding = true;
    };

    // What the derived values are made of.
    enum Source : unsigned {
        noSource = 0,
        accountSource = 1U << 0U,
        profileSource = 1U << 1U,
        onboardingSource = 1U << 2U,
        localSource = 1U << 3U,
        snapshotSource = 1U << 4U,
        foldersSource = 1U << 5U,
        socketSource = 1U << 6U,
    };

    template <typename T> bool assign(T& field, T value, void (AppModel::*changed)()) {
        if (field == value) {
            return false;
        }
        field = std::move(value);
        Q_EMIT(this->*changed)();
        return true;
    }
    // Hands a slice's signal on as the model's own and recomputes the derived values made of it.
    template <typename Slice>
    void relay(Slice* slice, void (Slice::*sliceChanged)(), void (AppModel::*changed)(),
               unsigned sources = noSource);
    // The application is in front with the sessions page open on the conversation.
    bool conversationInView(const QString& conversationKey) const;
    void letGoOfOldUser(const std::optional<QString>& newUserId);
    void startOverForNewUser();
    Derived derive() const;
    // Recomputes the derived values made of the changed sources and emits the signal of each that differs
    // from what was last announced.
    void announceDerived(unsigned changedSources);

    AppServices m_services;

    bool m_showingChatSearch = false;
    bool m_launchSplashFinished = false;
    std::unique_ptr<AwakeController> m_awake;
    std::unique_ptr<ProfileStore> m_profile;
    std::unique_ptr<WebSignIn> m_webSignIn;

    std::unique_ptr<SessionSlice> m_session;
    std::unique_ptr<AccountSlice> m_accountSlice;
    std::unique_ptr<InstalledAssistants> m_assistants;
    SetupProgress m_setup;
    Page m_page = Page::home;
    std::optional<QString> m_openSessionKey;
    std::unique_ptr<NoticeBoard> m_notices;
    std::unique_ptr<PreferencesSlice> m_preferences;
    LocalStats m_stats;
    std::unique_ptr<ApplicationUpdate> m_update;
    std::unique_ptr<LoginItem> m_loginItem;
    bool m_windowVisible = true;

    std::optional<QString> m_automaticSetupFor;
    std::optional<std::stop_source> m_automaticSetup;

    std::unique_ptr<AuthService> m_auth;
    std::unique_ptr<TolmChatStore> m_chat;
    std::unique_ptr<BackendClient> m_backend;
    std::unique_ptr<ConnectorServing> m_connector;
    std::unique_ptr<AssistantSocket> m_socket;

    std::unique_ptr<LinkAndSnapshot> m_linkAndSnapshot;
    std::unique_ptr<RefreshLoop> m_refreshLoop;
    std::unique_ptr<AccountFlows> m_accountFlows;
    std::unique_ptr<ConnectorSetupFlow> m_setupFlow;
    std::unique_ptr<ConnectorCommands> m_connectorCommands;
    std::unique_ptr<SessionActions> m_sessionActions;

    Derived m_announced;
};

} // namespace tolm
