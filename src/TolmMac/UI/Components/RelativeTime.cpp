/*
 * Words an elapsed time in at most two neighbouring units and tells a caller how long to wait
 * before asking again. Both functions take milliseconds and treat negative values as zero.
 */
#include "TolmMac/UI/Components/RelativeTime.h"

#include <QCoreApplication>

#include <algorithm>

namespace tolm::RelativeTime {

namespace {

constexpr qint64 minute = 60;
constexpr qint64 hour = 60 * minute;
constexpr qint64 day = 24 * hour;

QString tr(const char* text) {
    return QCoreApplication::translate("RelativeTime", text);
}

// Leaves out a minor part of zero, so exactly 3600 seconds reads "1 hr".
QString pair(qint64 major, const QString& majorText, qint64 minor, const QString& minorText) {
    const QString first = majorText.arg(major);
    return minor == 0 ? first : tr("%1, %2").arg(first, minorText.arg(minor));
}

} // namespace

QString text(qint64 milliseconds) {
    const qint64 seconds = std::max<qint64>(0, milliseconds) / 1000;
    if (seconds < minute) {
        return tr("%1 sec").arg(seconds);
    }
    if (seconds < hour) {
        return pair(seconds / minute, tr("%1 min"), seconds % minute, tr("%1 sec"));
    }
    if (seconds < day) {
        // Smaller remainders are cut off, not rounded: 3725 seconds gives "1 hr, 2 min" and drops
        // the 5 seconds.
        return pair(seconds / hour, tr("%1 hr"), seconds % hour / minute, tr("%1 min"));
    }
    const qint64 days = seconds / day;
    return pair(days, days == 1 ? tr("%1 day") : tr("%1 days"), seconds % day / hour, tr("%1 hr"));
}

// Gives the time to the next whole second below an hour, and to the next whole minute from then
// on: 61250 gives 750 and 3630000 gives 30000. On an exact boundary it returns the full interval,
// so the result is never zero.
qint64 refreshInterval(qint64 milliseconds) {
    const qint64 elapsed = std::max<qint64>(0, milliseconds);
    if (elapsed < hour * 1000) {
        return 1000 - elapsed % 1000;
    }
    return minute * 1000 - elapsed % (minute * 1000);
}

} // namespace tolm::RelativeTime
