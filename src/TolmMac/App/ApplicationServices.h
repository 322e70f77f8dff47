#pragma once

#include "Platform/BundleApplicationLocator.h"
#include "Platform/DesktopNotificationSettingsOpener.h"
#include "Platform/DesktopTerminalOpener.h"
#include "Platform/DevelopmentMacSystemInfo.h"
#include "Platform/FreedesktopNotifier.h"
#include "Platform/LinuxSystemInfo.h"
#include "Platform/XdgAutostartEntry.h"
#include "TolmMac/App/AppServices.h"
#include "TolmMac/App/PreferencesStore.h"
#include "TolmMac/Auth/AbsenceNotedSessionStore.h"
#include "TolmMac/Auth/AuthCallbackServer.h"
#include "TolmMac/Auth/KeychainStore.h"
#include "TolmMac/Awake/LinuxAwakePlatform.h"
#include "TolmMac/Support/HttpTransport.h"

#include <optional>

namespace tolm {

// The real system's layers the application model is built from, owned together for the life of the
// process.
class ApplicationServices {
public:
    ApplicationServices();
    ~ApplicationServices();

    AppServices services();
    // Where the browser's sign-in callback arrives; the entry hands it addresses from a second instance.
    AuthCallbackServer& callbacks() { return m_callbacks; }

    // The installed application's identifier: present when the program runs from an installed copy (its
    // settings file beside it).
    static std::optional<QString> applicationId();

private:
    AppEnvironment m_environment;
    QString m_home;
    HttpTransport m_transport;
    PreferencesStore m_preferences;
    KeychainStore m_keychain;
    AbsenceNotedSessionStore m_session;
    AuthCallbackServer m_callbacks;
    LinuxAwakePlatform m_awake;
    BundleApplicationLocator m_applications;
    LinuxSystemInfo m_system;
    DevelopmentMacSystemInfo m_developmentMac;
    FreedesktopNotifier m_notifier;
    XdgAutostartEntry m_launchAtLogin;
    DesktopTerminalOpener m_terminal;
    DesktopNotificationSettingsOpener m_notificationSettings;
};

} // namespace tolm
