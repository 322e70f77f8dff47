#pragma once

#include <QString>
#include <QtGlobal>

namespace tolm::RelativeTime {

// A span of time in its two largest units, abbreviated: "8 sec", "2 min, 5 sec", "3 hr, 10 min",
// "1 day, 4 hr". A negative span (the clock was set back) reads as "0 sec".
QString text(qint64 milliseconds);
// How long until the text of a span changes: a second while seconds show, else a minute.
qint64 refreshInterval(qint64 milliseconds);

} // namespace tolm::RelativeTime
