/*
 * Turns the local usage counts into ready-to-show pairs of value and label.
 */
#include "TolmMac/UI/Settings/ProfileFigures.h"

#include "TolmMac/App/DurationText.h"

namespace tolm::ProfileFigures {

QString days(int count) {
    return count == 1 ? QStringLiteral("1 day") : QStringLiteral("%1 days").arg(count);
}

QList<Figure> of(const LocalStats& stats, const QDate& today) {
    // Both streaks come from one call with the same day, so they cannot disagree about today. The
    // list order below also sets the tile order and tile names on the profile page.
    const LocalStats::Streaks streaks = LocalStats::streaks(stats.activeDays, today);
    return {
        {QString::number(stats.tasksSent), QStringLiteral("Tasks sent")},
        {QString::number(stats.approvalsAnswered), QStringLiteral("Approvals")},
        {DurationText::compactHours(stats.awakeSeconds), QStringLiteral("Lid-closed time")},
        {days(streaks.longest), QStringLiteral("Longest streak")},
        {days(streaks.current), QStringLiteral("Current streak")},
    };
}

} // namespace tolm::ProfileFigures
