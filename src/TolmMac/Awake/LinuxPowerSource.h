#pragma once

#include "TolmMac/Awake/PowerSource.h"

#include <memory>

namespace tolm {

class TimerFactory;

// Power and heat on this machine: the power sources from the power daemon over the system bus where it
// runs, else from the kernel's power-supply tree; heat from the thermal tree. The choice is made at the
// first use, so that a start that never asks connects to nothing.
class LinuxPowerSource final : public PowerSource {
public:
    explicit LinuxPowerSource(TimerFactory& timers);
    ~LinuxPowerSource() override;

    std::optional<PowerSupplyReading> powerSupply() override;
    ThermalState thermalState() override;
    bool subscribePower(std::function<void()> onChange) override;
    void subscribeThermal(std::function<void()> onChange) override;
    void unsubscribe() override;

private:
    PowerSource& chosen();

    TimerFactory& m_timers;
    std::unique_ptr<PowerSource> m_chosen;
};

} // namespace tolm
