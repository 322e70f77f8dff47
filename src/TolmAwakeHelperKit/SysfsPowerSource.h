#pragma once

#include "TolmAwakeHelperKit/PowerSampling.h"

#include <QString>

namespace tolm {

// The power state from the kernel's power-supply and thermal trees.
class SysfsPowerSource final : public PowerSampling {
public:
    SysfsPowerSource(QString powerSupplyDirectory = QStringLiteral("/sys/class/power_supply"),
                     QString thermalDirectory = QStringLiteral("/sys/class/thermal"));

    PowerReading read() override;

    // Any thermal zone at or above its lowest "hot" or "critical" trip point.
    bool thermalCritical() const;

private:
    QString m_powerSupply;
    QString m_thermal;
};

} // namespace tolm
