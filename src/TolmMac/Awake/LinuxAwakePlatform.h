#pragma once

#include "TolmMac/Awake/AwakeController.h"
#include "TolmMac/Awake/CachedHelperRegistry.h"
#include "TolmMac/Awake/HelperConnection.h"
#include "TolmMac/Awake/LogindSleepInhibitor.h"
#include "TolmMac/Awake/ProcLidSource.h"
#include "TolmMac/Awake/QSettingsStore.h"
#include "TolmMac/Awake/SysfsPowerMonitorSource.h"
#include "TolmMac/Awake/SystemdHelperRegistry.h"
#include "TolmMac/Awake/XDisplayControl.h"

namespace tolm {

// The system's own layers for lid-closed mode on this machine, owned together, for the application model
// to build its awake controller on. It must outlive the controller.
class LinuxAwakePlatform {
public:
    LinuxAwakePlatform();
    explicit LinuxAwakePlatform(HelperConnection::Options helperOptions);

    AwakeController::Platform platform();

private:
    QSettingsStore m_defaults;
    SystemdHelperRegistry m_systemd;
    CachedHelperRegistry m_registry{m_systemd};
    HelperConnection m_helper;
    ProcLidSource m_lid;
    SysfsPowerMonitorSource m_power;
    XDisplayControl m_display;
    LogindSleepInhibitor m_inhibitor;
};

} // namespace tolm
