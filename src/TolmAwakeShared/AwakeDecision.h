#pragma once

#include "TolmAwakeShared/AwakeEndReason.h"

#include <optional>

namespace tolm {

// The policy's verdict on a hold: keep it, or end it for a reason.
struct AwakeDecision {
    std::optional<AwakeEndReason> endReason;

    static AwakeDecision keep() { return {}; }
    static AwakeDecision end(AwakeEndReason reason) { return {reason}; }
    bool isKeep() const { return !endReason; }

    friend bool operator==(const AwakeDecision&, const AwakeDecision&) = default;
};

} // namespace tolm
