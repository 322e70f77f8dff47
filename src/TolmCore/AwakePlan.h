#pragma once

#include <QString>

#include <optional>

namespace tolm {

// A hold to ask the helper for.
struct AwakePlan {
    std::optional<double> until; // seconds since 1970; absent means no end time
    QString reason;

    friend bool operator==(const AwakePlan&, const AwakePlan&) = default;
};

} // namespace tolm
