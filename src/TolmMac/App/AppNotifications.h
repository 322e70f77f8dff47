#pragma once

#include "Platform/UserNotification.h"
#include "TolmAwakeShared/AwakeEnd.h"
#include "TolmCore/MacSession.h"
#include "TolmCore/MacSnapshot.h"
#include "TolmCore/PendingDecision.h"

#include <QString>

namespace tolm::AppNotifications {

inline constexpr qsizetype bodyLimit = 240;

// "decision-<id>": the assistant needs the user's OK; the body names the session's folder when the
// snapshot has the session.
UserNotification decision(const PendingDecision& decision, const MacSnapshot& snapshot);
// "done-<conversation key>-<whole seconds since 1970>": a session of this Mac finished its work.
UserNotification finished(const MacSession& session, qint64 nowMilliseconds, const QString& home);
// "disconnected": this Mac has been unreachable for a while.
UserNotification disconnected();
// "awake-<end time>": lid-closed mode ended for the given reason.
UserNotification awakeEnded(const AwakeEnd& end);

// Seconds as the shortest decimal that reads back exactly, always with a fraction ("1700000000.0").
QString secondsText(double seconds);

} // namespace tolm::AppNotifications
