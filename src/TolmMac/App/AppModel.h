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

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace tolm {

class AccountFlows;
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
// platform layers and owns them for its life; the flows live in small collaborators. Each slice of state a
// view shows has its own notify signal, emitted only when the value really changed; a write of an equal
// value still runs the slice's reaction (a page's refresh, a preference write).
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
    const AccountState& account() const { return m_account; }
    // A change of user id (a sign-in, another user, a sign-out) starts the profile, the chats and the
    // setup progress over for the new user; the same user with a new name or picture resets nothing.
    void setAccount(AccountState value);
    const LinkState& link() const { return m_link; }
    void setLink(LinkState value);
    const ConnectorLocalState& local() const { return m_local; }
    void setLocal(ConnectorLocalState value);
    const MacSnapshot& snapshot() const { return m_snapshot; }
    void setSnapshot(MacSnapshot value);
    bool snapshotLoaded() const { return m_snapshotLoaded; }
    void setSnapshotLoaded(bool value);
    const std::optional<QString>& snapshotError() const { return m_snapshotError; }
    void setSnapshotError(std::optional<QString> value);
    InstalledAssistants& assistants() { return *m_assistants; }
    const AssistantInstalls& installs() const;
    void setInstalls(AssistantInstalls value);
    const SetupProgress& setup() const { return m_setup; }
    void setSetup(SetupProgress value);
    Page page() const { return m_page; }
    // Showing the profile page reloads the profile every time, also when it is already shown.
    void setPage(Page value);
    const std::optional<QString>& openSessionKey() const { return m_openSessionKey; }
    void setOpenSessionKey(std::optional<QString> value);
    const QStringList& savedFolders() const { return m_savedFolders; }
    void setSavedFolders(QStringList value);
    NoticeBoard& notices() { return *m_notices; }
    const std::optional<Notice>& notice() const;
    void setNotice(std::optional<Notice> value);
    void showNotice(Notice::Tone tone, const QString& text);
    const LocalStats& stats() const { return m_stats; }
    void setStats(LocalStats value);
    void saveStats();
    ApplicationUpdate& applicationUpdate() { return *m_update; }
    const std::optional<AppRelease>& update() const;
    void setUpdate(std::optional<AppRelease> value);
    bool onboardingComplete() const { return m_onboardingComplete; }
    void setOnboardingComplete(bool value);
    bool automaticConnectorUpdates() const { return m_automaticConnectorUpdates; }
    void setAutomaticConnectorUpdates(bool value);
    bool quibRunsWithoutAsking() const { return m_quibRunsWithoutAsking; }
    // Writes the connector's run preference first; when that fails the value stays as it was (the caller
    // reads it back) and a warning notice says so.
    void setQuibRunsWithoutAsking(bool value);
    LoginItem& loginItem() { return *m_loginItem; }
    // Whether onboarding adds the application to the login items.
    bool openAtLogin() const;
    void setOpenAtLogin(bool value);
    bool signingIn() const { return m_signingIn; }
    void setSigningIn(bool value);
    const std::optional<QString>& signInError() const { return m_signInError; }
    void setSignInError(std::optional<QString> value);
    bool emailCodeSent() const { return m_emailCodeSent; }
    void setEmailCodeSent(bool value);
    bool windowVisible() const { return m_windowVisible; }
    void setWindowVisible(bool value);
    const QSet<QString>& answeringInbox() const { return m_answeringInbox; }
    void setAnsweringInbox(QSet<QString> value);
    const QHash<QString, QString>& inboxErrors() const { return m_inboxErrors; }
    void setInboxErrors(QHash<QString, QString> value);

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
    // Brings the main window forward, opening it again when it was closed.
    void showMainWindow();
    // A click on one of the application's notifications: the main window comes forward on the page its
    // "page" entry names, or on the current page when the entry is missing or names no page.
    void openNotification(const QVariantMap& userInfo);
    // How the entry opens the main window; nothing happens without it.
    void setOpenMainWindow(std::function<void()> open) { m_openMainWindow = std::move(open); }

    // Launch: runs once; restores the session and starts the polling loop.
    QCoro::Task<> start();
    // One refresh pass; never fails.
    QCoro::Task<> refresh();
    QCoro::Task<> afterSignIn();
    void installSignInListener();
    QCoro::Task<> signIn(OAuthProvider provider);
    QCoro::Task<> sendEmailCode(QString email);
    QCoro::Task<> verifyEmailCode(QString email, QString code);
    QCoro::Task<> signOut();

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

    static inline const QString quibPreferenceFailed =
        QStringLiteral("Tolm could not save this setting for Zudivuv. Try again.");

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

    template <typename T>
    bool assign(T& field, T value, void (AppModel::*changed)(), unsigned sources = noSource) {
        if (field == value) {
            return false;
        }
        field = std::move(value);
        Q_EMIT(this->*changed)();
        announceDerived(sources);
        return true;
    }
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

    AccountState m_account = AccountState::loading();
    LinkState m_link;
    ConnectorLocalState m_local = ConnectorLocalState::empty();
    MacSnapshot m_snapshot = MacSnapshot::empty();
    bool m_snapshotLoaded = false;
    std::optional<QString> m_snapshotError;
    std::unique_ptr<InstalledAssistants> m_assistants;
    SetupProgress m_setup;
    Page m_page = Page::home;
    std::optional<QString> m_openSessionKey;
    QStringList m_savedFolders;
    std::unique_ptr<NoticeBoard> m_notices;
    LocalStats m_stats;
    std::unique_ptr<ApplicationUpdate> m_update;
    bool m_onboardingComplete = false;
    bool m_automaticConnectorUpdates = true;
    bool m_quibRunsWithoutAsking = true;
    std::unique_ptr<LoginItem> m_loginItem;
    bool m_signingIn = false;
    std::optional<QString> m_signInError;
    bool m_emailCodeSent = false;
    bool m_windowVisible = true;
    QSet<QString> m_answeringInbox;
    QHash<QString, QString> m_inboxErrors;

    std::function<void()> m_openMainWindow;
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
