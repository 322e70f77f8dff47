#pragma once

#include "Platform/SystemInfo.h"

namespace tolm {

// The Mac a development copy on Linux stands for when it installs the local stand-in's connector: Apple
// silicon on macOS 14. Only a development copy that trusts the stand-in's release key uses it.
class DevelopmentMacSystemInfo final : public SystemInfo {
public:
    bool isArm64() const override { return true; }
    OperatingSystemVersion operatingSystemVersion() const override { return {14, 0, 0}; }
};

} // namespace tolm
