#pragma once

#include "TolmAwakeShared/BatteryCharge.h"

namespace tolm {

// One sample of the power state.
struct PowerReading {
    using Battery = BatteryCharge;

    Battery battery;
    bool onExternalPower = false;
    bool thermalCritical = false;

    friend bool operator==(const PowerReading&, const PowerReading&) = default;
};

} // namespace tolm
