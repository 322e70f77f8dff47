#pragma once

#include "TolmAwakeShared/PowerReading.h"

namespace tolm {

// Samples the power state; never fails (an unreadable battery is part of the reading).
class PowerSampling {
public:
    virtual ~PowerSampling() = default;
    virtual PowerReading read() = 0;
};

} // namespace tolm
