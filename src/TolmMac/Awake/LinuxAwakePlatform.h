#pragma once

#include "TolmMac/Awake/AwakeController.h"
#include "TolmMac/Awake/HelperConnection.h"
#include "TolmMac/Awake/HelperRegistry.h"
#include "TolmMac/Awake/LinuxLidSource.h"
#include "TolmMac/Awake/LinuxPowerSource.h"
#include "TolmMac/Awake/LogindSleepInhibitor.h"
#include "TolmMac/Awake/QSettingsStore.h"
#include "TolmMac/Awake/XDisplayControl.h"

#include <memory>
#include <optional>

namespace tolm {

// The system's own layers for lid-closed mode on this machine, owned together, for the application model
// to build its awake controller on. It must outlive the controller.
class LinuxAwakePlatform {
public:
    // With a development socket, the helper is the one started by hand under this user on that socket
    // (the development run's); otherwise it is the installed one, registered with systemd.
    explicit LinuxAwakePlatform(std::optional<QString> developmentSocket = std::nullopt);

    AwakeController::Platform platform();

private:
    QSettingsStore m_defaults;
    std::unique_ptr<HelperRegistry> m_registry;
    HelperConnection m_helper;
    LinuxLidSource m_lid;
    LinuxPowerSource m_power;
    XDisplayControl m_display;
    LogindSleepInhibitor m_inhibitor;
};

} // namespace tolm
