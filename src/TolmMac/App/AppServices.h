#pragma once

#include "TolmCore/Clock.h"
#include "TolmCore/TimerFactory.h"
#include "TolmMac/Auth/ProfileStore.h"
#include "TolmMac/Auth/SessionStoring.h"
#include "TolmMac/Auth/WebSignIn.h"
#include "TolmMac/Awake/AwakeController.h"
#include "TolmMac/Backend/WebSocketTransport.h"
#include "TolmMac/Connector/ConnectorService.h"
#include "TolmMac/Support/AppEnvironment.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tolm {

class ApplicationLocator;
class HttpTransport;
class LaunchAtLogin;
class Notifier;
class NotificationSettingsOpener;
class PreferencesStore;
class SystemInfo;
class TerminalOpener;

// Everything the application model is built from: the real system's layers in the application, fakes and
// the local stand-in in tests. The model builds its services from these and never reaches past them.
struct AppServices {
    AppEnvironment environment;
    // The user's home folder.
    QString home;
    // The application's short version, compared with the update feed's.
    QString shortVersion;
    // The process environment.
    std::function<std::optional<QString>(const QString& name)> environmentVariable;
    Clock& clock;
    TimerFactory& timers;
    HttpTransport& transport;
    PreferencesStore& preferences;
    SessionStoring& keychain;
    WebSignIn::SessionFactory webAuthSessions;
    WebSocketTransportFactory sockets;
    ProfileStore::LoadImage loadImage;
    AwakeController::Platform awake;
    const ApplicationLocator& applications;
    const SystemInfo& system;
    ConnectorService::Settings connector;
    Notifier& notifier;
    LaunchAtLogin& launchAtLogin;
    // Whether the application is the one in front.
    std::function<bool()> applicationActive;
    TerminalOpener& terminal;
    NotificationSettingsOpener& notificationSettings;
    // Builds the connector service; none builds the real one from `connector`.
    std::function<std::unique_ptr<ConnectorServing>(const ConnectorPaths& paths)> connectorService = {};
};

} // namespace tolm
