#pragma once

#include "TolmAwakeShared/AwakeDecision.h"
#include "TolmAwakeShared/AwakeHold.h"
#include "TolmAwakeShared/AwakeHoldRequest.h"
#include "TolmAwakeShared/PowerReading.h"

#include <QString>

#include <optional>

namespace tolm::AwakePolicy {

// The daemon's rules for holds: pure functions of the hold, the time (seconds since 1970) and readings.
inline constexpr qint64 leaseMinimum = 60; // seconds
inline constexpr qint64 leaseMaximum = 900;
inline constexpr qint64 batteryFloorMinimum = 5; // percent
inline constexpr qint64 batteryFloorMaximum = 80;
inline constexpr double maximumDuration = 604800;    // seven days, in seconds
inline constexpr qsizetype maximumReasonLength = 80; // user-perceived characters

// The request with its reason cleaned; throws AwakeRequestError for a lease, floor or end time out of range.
AwakeHoldRequest validate(const AwakeHoldRequest& request, double now);
// Control and format characters dropped, spaces and tabs trimmed, cut to 80 characters, "Tolm" if empty.
QString cleanedReason(const QString& reason);
// Whether a running (or about to start) hold may go on; `unreadableReads` counts consecutive samples with
// an unreadable battery.
AwakeDecision evaluate(const AwakeHold& hold, double now, const PowerReading& power, int unreadableReads);
// The hold with its lease end and end time pulled back into the allowed window; absent when unchanged.
std::optional<AwakeHold> bounded(const AwakeHold& hold, double now);
// The decision on a journalled hold found when the daemon starts.
AwakeDecision recover(const AwakeHold& hold, double now, const QString& currentBootSession);

} // namespace tolm::AwakePolicy
