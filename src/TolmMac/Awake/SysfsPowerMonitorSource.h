#pragma once

#include "TolmMac/Awake/PowerSource.h"

#include <memory>

namespace tolm {

class Timer;
class TimerFactory;

// Power from the kernel's power-supply tree and heat from its thermal zones, read by the daemon's rules:
// the battery is the first "Battery" supply whose scope is not "Device", and the machine is on external
// power when that battery charges or another supply is online. The trees give no change events, so a
// subscription re-reads them every few seconds and notifies when a reading changed.
class SysfsPowerMonitorSource final : public PowerSource {
public:
    SysfsPowerMonitorSource(TimerFactory& timers,
                            QString powerSupplyDirectory = QStringLiteral("/sys/class/power_supply"),
                            QString thermalDirectory = QStringLiteral("/sys/class/thermal"));
    ~SysfsPowerMonitorSource() override;

    static constexpr qint64 pollMilliseconds = 5000;

    std::optional<QList<std::optional<QVariantMap>>> sources() override;
    // Critical at or above a zone's lowest "hot" or "critical" trip point, serious at or above its lowest
    // "passive" one, nominal otherwise.
    ThermalState thermalState() override;
    bool subscribePower(std::function<void()> onChange) override;
    void subscribeThermal(std::function<void()> onChange) override;

private:
    void schedulePoll();

    TimerFactory& m_timers;
    QString m_powerSupply;
    QString m_thermal;
    std::function<void()> m_onPower;
    std::function<void()> m_onThermal;
    std::optional<QList<std::optional<QVariantMap>>> m_lastSources;
    ThermalState m_lastThermal = ThermalState::nominal;
    std::unique_ptr<Timer> m_poll;
};

} // namespace tolm
