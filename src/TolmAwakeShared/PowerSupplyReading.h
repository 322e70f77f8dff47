#pragma once

#include "TolmAwakeShared/BatteryCharge.h"

namespace tolm {

// The power sources at one moment: the internal battery's charge and whether the machine runs on external
// power (always true without an internal battery).
struct PowerSupplyReading {
    BatteryCharge battery;
    bool onExternalPower = true;

    friend bool operator==(const PowerSupplyReading&, const PowerSupplyReading&) = default;
};

} // namespace tolm
