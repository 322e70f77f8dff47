#pragma once

#include <optional>

namespace tolm {

// The facts of the moment that the lid-closed planner decides on. Times are seconds since 1970.
struct AwakeInputs {
    double now = 0;
    bool onExternalPower = false;
    bool tasksRunning = false;
    std::optional<double> lastTaskActivity; // the last moment a task was seen running

    friend bool operator==(const AwakeInputs&, const AwakeInputs&) = default;
};

} // namespace tolm
