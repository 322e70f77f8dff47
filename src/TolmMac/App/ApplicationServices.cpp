/*
 * Constructs the platform layers once and lends them to the application model. The constructor
 * builds the members from the environment and home folder, then starts listening for the sign-in
 * callback. services() bundles references to those members with a few callbacks and values,
 * choosing the system information by the connector's release channel.
 */
#include "TolmMac/App/ApplicationServices.h"

#include "TolmAwakeShared/AwakeHelperIdentity.h"
#include "TolmCore/SystemClock.h"
#include "TolmMac/Auth/AuthService.h"
#include "TolmMac/Auth/BrowserWebAuthSession.h"
#include "TolmMac/Backend/QtWebSocketTransport.h"
#include "TolmMac/Support/Bundle.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcessEnvironment>

namespace tolm {

namespace {

// Keeps an unset variable apart from one set to an empty string: the first gives nothing, the
// second an empty value.
std::optional<QString> environmentVariable(const QString& name) {
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(name)) {
        return std::nullopt;
    }
    return environment.value(name);
}

// A development copy may be pointed at a helper started by hand on a socket of its own (scripts/run does);
// an installed production copy always uses the system's helper.
std::optional<QString> developmentHelperSocket(const AppEnvironment& environment) {
    if (environment.kind != AppEnvironment::Kind::development) {
        return std::nullopt;
    }
    const std::optional<QString> path = environmentVariable(QStringLiteral("TOLM_HELPER_SOCKET"));
    // A relative path such as "run/helper.sock" is dropped just like an unset variable, because it
    // would depend on the working directory.
    if (!path || !QDir::isAbsolutePath(*path)) {
        return std::nullopt;
    }
    return path;
}

} // namespace

// Members are initialized in the order the header declares them, whatever the order here.
// m_environment and m_home must stay ahead of the members built from them, and m_keychain ahead of
// m_session, which asks it for its account during construction.
ApplicationServices::ApplicationServices()
    : m_environment(AppEnvironment::fromBundle())
    , m_home(QDir::homePath())
    , m_transport(SystemClock::shared())
    , m_preferences(PreferencesStore::defaultFile())
    , m_keychain(AuthService::keychainService(), AuthService::keychainAccount(m_environment.kind))
    , m_session(m_keychain, AbsenceNotedSessionStore::defaultNoteFile(m_keychain.account()))
    , m_awake(developmentHelperSocket(m_environment))
    , m_applications(BundleApplicationLocator::forHome(m_home))
    , m_notifier(QDBusConnection::sessionBus(), applicationId(), QStringLiteral("Tolm"))
    , m_launchAtLogin(
          XdgAutostartEntry::configurationFolder(environmentVariable(QStringLiteral("XDG_CONFIG_HOME")),
                                                 m_home),
          XdgAutostartEntry::Entry{AwakeHelperIdentity::appBundleIdentifier, QStringLiteral("Tolm"),
                                   QCoreApplication::applicationFilePath()}) {
    m_callbacks.listen();
}

ApplicationServices::~ApplicationServices() = default;

// Static and free of member access, so the constructor can call it while the object is still being
// built.
std::optional<QString> ApplicationServices::applicationId() {
    if (!QFileInfo::exists(Bundle::settingsFilePath())) {
        return std::nullopt;
    }
    return AwakeHelperIdentity::appBundleIdentifier;
}

// The result holds references to this object's members, and its sign-in factory holds a pointer to
// one, so neither may be used after this object is destroyed. Calling it again gives another
// bundle over the same members.
AppServices ApplicationServices::services() {
    const AwakeController::Platform awake = m_awake.platform();
    // The factory lambda outlives this call, so it captures a copy of this pointer to the member.
    AuthCallbackServer* callbacks = &m_callbacks;
    ConnectorService::Settings connector;
    // Only the channel is set here; the other connector settings keep their defaults.
    connector.channel = ConnectorReleaseChannel::forEnvironment(m_environment);
    // The stand-in's releases are built for the Mac this development copy stands for.
    const bool standInReleases = connector.channel.release().keyId == ConnectorRelease::developmentKeyId;
    // The awake platform takes its parts from m_awake except the preferences, which are the ones
    // the rest of the model uses. The cast gives both branches of the system choice the same base
    // type, so the result refers to the member itself. connectorService is left out and stays
    // empty.
    return AppServices{
        .environment = m_environment,
        .home = m_home,
        .shortVersion = Bundle::shortVersion(),
        .environmentVariable = environmentVariable,
        .clock = SystemClock::shared(),
        .timers = SystemClock::shared(),
        .transport = m_transport,
        .preferences = m_preferences,
        .keychain = m_session,
        .webAuthSessions =
            [callbacks] {
                // Each call makes a new session, while all of them share the one callback server.
                return std::make_shared<BrowserWebAuthSession>(*callbacks, SystemClock::shared());
            },
        .sockets = QtWebSocketTransport::factory(),
        .loadImage = ProfileStore::downloader(m_transport),
        .awake = AwakeController::Platform{awake.clock, awake.timers, m_preferences, awake.helper, awake.lid,
                                           awake.power, awake.display, awake.inhibitor},
        .applications = m_applications,
        .system = standInReleases ? static_cast<const SystemInfo&>(m_developmentMac) : m_system,
        .connector = connector,
        .notifier = m_notifier,
        .launchAtLogin = m_launchAtLogin,
        .applicationActive = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; },
        .terminal = m_terminal,
        .notificationSettings = m_notificationSettings,
    };
}

} // namespace tolm
