#pragma once

#include <QString>

namespace tolm {

struct OperatingSystemVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;

    friend bool operator==(const OperatingSystemVersion&, const OperatingSystemVersion&) = default;
};

// What the machine is: whether its processor is a 64-bit ARM one, and the running system's version.
class SystemInfo {
public:
    virtual ~SystemInfo() = default;

    virtual bool isArm64() const = 0;
    virtual OperatingSystemVersion operatingSystemVersion() const = 0;
};

} // namespace tolm
