#pragma once

#include <optional>

namespace tolm {

// Whether the lid is closed; absent when the machine has no lid switch or it cannot be read.
class LidSensing {
public:
    virtual ~LidSensing() = default;
    virtual std::optional<bool> lidClosed() = 0;
};

} // namespace tolm
