/*
 * Declares the lid-closed planner and the fixed texts it puts into its verdicts. The two waiting
 * texts are sentences for the user, while the two reasons travel inside the plan of a hold.
 */
#pragma once

#include "TolmCore/AwakeInputs.h"
#include "TolmCore/AwakePlanState.h"
#include "TolmCore/AwakeSettings.h"

namespace tolm::AwakePlanner {

inline const QString powerWaitingText =
    QStringLiteral("Waiting for power. Connect a charger to keep your Mac awake with the lid closed.");
inline const QString taskWaitingText =
    QStringLiteral("Tolm keeps your Mac awake when Claude or Codex starts working.");
inline const QString lidClosedReason = QStringLiteral("Lid-closed mode");
inline const QString tasksReason = QStringLiteral("Assistant tasks running");

// Pure: the same settings and inputs always give the same verdict.
AwakePlanState plan(const AwakeSettings& settings, const AwakeInputs& inputs);

} // namespace tolm::AwakePlanner
