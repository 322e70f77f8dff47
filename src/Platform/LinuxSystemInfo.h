#pragma once

#include "Platform/SystemInfo.h"

namespace tolm {

// The processor from uname(2); the version is the distribution's release ("12" on Debian 12 is 12.0.0).
class LinuxSystemInfo : public SystemInfo {
public:
    bool isArm64() const override;
    OperatingSystemVersion operatingSystemVersion() const override;

    // Up to three leading dot-separated numbers of a version text; missing or bad fields are 0.
    static OperatingSystemVersion parseVersion(const QString& text);
};

} // namespace tolm
