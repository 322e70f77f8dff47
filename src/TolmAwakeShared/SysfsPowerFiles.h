#pragma once

#include "TolmAwakeShared/PowerSupplyReading.h"
#include "TolmAwakeShared/ThermalState.h"

#include <QString>

#include <optional>

namespace tolm {

// The power state from the kernel's power-supply and thermal trees, by one set of rules for the daemon and
// the application. Files that are missing or unreadable count as absent.
class SysfsPowerFiles {
public:
    static inline const QString defaultPowerSupplyDirectory = QStringLiteral("/sys/class/power_supply");
    static inline const QString defaultThermalDirectory = QStringLiteral("/sys/class/thermal");

    SysfsPowerFiles(QString powerSupplyDirectory, QString thermalDirectory);

    // The battery is the first "Battery" supply whose scope is not "Device" (batteries of mice and keyboards
    // say so); its charge comes from energy_now/energy_full or charge_now/charge_full, whichever pair has a
    // file, else from capacity out of 100. The machine is on external power when that battery charges or
    // another supply (mains, USB) is online. Nothing when the power-supply tree itself is missing.
    std::optional<PowerSupplyReading> powerSupply() const;
    // Critical at or above a zone's lowest "hot" or "critical" trip point, serious at or above its lowest
    // "passive" one, nominal otherwise.
    ThermalState thermalState() const;

private:
    QString m_powerSupply;
    QString m_thermal;
};

} // namespace tolm
