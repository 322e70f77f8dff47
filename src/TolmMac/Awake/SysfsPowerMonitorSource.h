#pragma once

#include "TolmAwakeShared/SysfsPowerFiles.h"
#include "TolmMac/Awake/PowerSource.h"

#include <memory>

namespace tolm {

class Timer;
class TimerFactory;

// Power and heat from the kernel's trees, by the daemon's rules. The trees give no change events, so a
// subscription re-reads them every few seconds and notifies when a reading changed.
class SysfsPowerMonitorSource final : public PowerSource {
public:
    SysfsPowerMonitorSource(TimerFactory& timers,
                            QString powerSupplyDirectory = SysfsPowerFiles::defaultPowerSupplyDirectory,
                            QString thermalDirectory = SysfsPowerFiles::defaultThermalDirectory);
    ~SysfsPowerMonitorSource() override;

    static constexpr qint64 pollMilliseconds = 5000;

    std::optional<PowerSupplyReading> powerSupply() override;
    ThermalState thermalState() override;
    bool subscribePower(std::function<void()> onChange) override;
    void subscribeThermal(std::function<void()> onChange) override;
    void unsubscribe() override;

private:
    void schedulePoll();

    TimerFactory& m_timers;
    SysfsPowerFiles m_files;
    std::function<void()> m_onPower;
    std::function<void()> m_onThermal;
    std::optional<PowerSupplyReading> m_lastPower;
    ThermalState m_lastThermal = ThermalState::nominal;
    std::unique_ptr<Timer> m_poll;
};

} // namespace tolm
