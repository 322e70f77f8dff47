#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace tolm {

// Why a hold ended; the raw value is what the helper's wire and journal carry.
enum class AwakeEndReason {
    released,
    leaseExpired,
    deadlineReached,
    batteryFloor,
    batteryUnreadable,
    criticalHeat,
    restartRecovery,
    replaced,
    failed,
};

namespace AwakeEndReasons {

const QList<AwakeEndReason>& allCases();
QString rawValue(AwakeEndReason reason);
// Exact, case-sensitive match; nothing for any other text.
std::optional<AwakeEndReason> fromRawValue(const QString& rawValue);
// The sentence shown to the user.
QString explanation(AwakeEndReason reason);

} // namespace AwakeEndReasons

} // namespace tolm
