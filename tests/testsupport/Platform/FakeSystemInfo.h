#pragma once

#include "Platform/SystemInfo.h"

namespace tolm {

// A machine chosen by the test; by default an Apple-silicon Mac on macOS 14.
class FakeSystemInfo : public SystemInfo {
public:
    bool arm64 = true;
    OperatingSystemVersion version{14, 0, 0};

    bool isArm64() const override { return arm64; }
    OperatingSystemVersion operatingSystemVersion() const override { return version; }
};

} // namespace tolm
