#pragma once

#include "TolmAwakeShared/PowerSupplyReading.h"
#include "TolmAwakeShared/ThermalState.h"

#include <functional>
#include <optional>

namespace tolm {

// The machine's power sources and heat.
class PowerSource {
public:
    virtual ~PowerSource() = default;

    // The battery and external power now; nothing when the power sources cannot be read at all.
    virtual std::optional<PowerSupplyReading> powerSupply() = 0;
    virtual ThermalState thermalState() = 0;
    // Notifications on the calling thread for the life of the source. False when power-source notifications
    // cannot be had; thermal notifications are registered either way.
    virtual bool subscribePower(std::function<void()> onChange) = 0;
    virtual void subscribeThermal(std::function<void()> onChange) = 0;
    // Ends both subscriptions; a source that polls stops polling.
    virtual void unsubscribe() = 0;
};

} // namespace tolm
