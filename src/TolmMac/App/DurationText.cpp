/*
 * Formats a number of seconds as short English text, dropping what is left below the smallest unit
 * shown instead of rounding up.
 */
#include "TolmMac/App/DurationText.h"

#include <cmath>

namespace tolm::DurationText {

QString spoken(double seconds) {
    // Callers pass finite counts; anything else reads as nothing to tell.
    if (!std::isfinite(seconds) || seconds / 60 >= 9.0e15) {
        return QStringLiteral("under a minute");
    }
    const qint64 minutes = static_cast<qint64>(std::trunc(seconds / 60));
    if (minutes < 1) {
        return QStringLiteral("under a minute");
    }
    if (minutes < 60) {
        return QString::number(minutes) + QStringLiteral(" min");
    }
    // 2,880 minutes are 48 hours. 2,879 minutes still read "47 h 59 min", and 4,319 minutes read
    // "2 days" because the division drops the rest.
    if (minutes >= 2880) {
        return QString::number(minutes / 1440) + QStringLiteral(" days");
    }
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (rest != 0) {
        return QStringLiteral("%1 h %2 min").arg(hours).arg(rest);
    }
    return QString::number(hours) + QStringLiteral(" h");
}

QString compactHours(double seconds) {
    // No time spent reads as none, whatever a damaged record says.
    if (!std::isfinite(seconds) || seconds < 0 || seconds / 3600 >= 9.0e15) {
        return QStringLiteral("0m");
    }
    // 2,520 seconds are 0.7 hours and give "42m", 9,000 give "2.5h", and 45,000 are 12.5 hours and
    // give "12h".
    const double hours = seconds / 3600;
    if (hours < 1) {
        return QString::number(static_cast<qint64>(std::trunc(seconds / 60))) + u'm';
    }
    if (hours < 10) {
        return QString::asprintf("%.1fh", hours);
    }
    return QString::number(static_cast<qint64>(std::trunc(hours))) + u'h';
}

} // namespace tolm::DurationText
