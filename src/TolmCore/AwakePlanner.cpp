/*
 * Decides from the settings and the facts of the moment whether to hold the Mac awake. Each mode
 * checks its own condition before external power, so an expired period or a lack of tasks is
 * reported ahead of a missing charger.
 */
#include "TolmCore/AwakePlanner.h"

#include <algorithm>

namespace tolm::AwakePlanner {

AwakePlanState plan(const AwakeSettings& settings, const AwakeInputs& inputs) {
    const bool powerMissing = settings.onlyOnPower && !inputs.onExternalPower;
    switch (settings.mode) {
    case AwakeMode::off:
        return AwakePlanState::idle();
    case AwakeMode::timed:
        // The end moment itself already counts as over, and so does a timed mode without an end
        // time.
        if (!settings.until || *settings.until <= inputs.now) {
            return AwakePlanState::expired();
        }
        if (powerMissing) {
            return AwakePlanState::waiting(powerWaitingText);
        }
        return AwakePlanState::hold(AwakePlan{settings.until, lidClosedReason});
    case AwakeMode::untilTurnedOff:
        if (powerMissing) {
            return AwakePlanState::waiting(powerWaitingText);
        }
        return AwakePlanState::hold(AwakePlan{std::nullopt, lidClosedReason});
    case AwakeMode::whileTasksRun: {
        // In floating point a grace too large for 64-bit seconds simply never runs out.
        const double graceSeconds =
            static_cast<double>(std::max<qint64>(settings.taskGraceMinutes, 0)) * 60.0;
        // With a grace of 10 minutes, a task seen 599 seconds ago still counts and one seen 600
        // seconds ago does not. A grace of zero or less leaves only tasks running now.
        const bool recentTask =
            inputs.lastTaskActivity && inputs.now - *inputs.lastTaskActivity < graceSeconds;
        if (!inputs.tasksRunning && !recentTask) {
            return AwakePlanState::waiting(taskWaitingText);
        }
        if (powerMissing) {
            return AwakePlanState::waiting(powerWaitingText);
        }
        return AwakePlanState::hold(AwakePlan{std::nullopt, tasksReason});
    }
    }
    return AwakePlanState::idle();
}

} // namespace tolm::AwakePlanner
