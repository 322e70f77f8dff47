/*
 * Gives each end reason its text for JSON and its sentence for the user. The table serves both
 * directions of the text conversion through the templates of RawValue.h. The list of cases and the
 * switch are kept separately from it, so a new reason has to be entered in all three.
 */
#include "TolmAwakeShared/AwakeEndReason.h"

#include "TolmCore/RawValue.h"

#include <array>
#include <utility>

namespace tolm {

// The specialization has to stand before the first use of the conversion templates for this type,
// since that use instantiates the table.
template <> struct RawValueTable<AwakeEndReason> {
    // Changing a text here makes journals and messages that carry the old one fail to convert.
    static constexpr std::array cases{
        std::pair{AwakeEndReason::released, QLatin1String("released")},
        std::pair{AwakeEndReason::leaseExpired, QLatin1String("leaseExpired")},
        std::pair{AwakeEndReason::deadlineReached, QLatin1String("deadlineReached")},
        std::pair{AwakeEndReason::batteryFloor, QLatin1String("batteryFloor")},
        std::pair{AwakeEndReason::batteryUnreadable, QLatin1String("batteryUnreadable")},
        std::pair{AwakeEndReason::criticalHeat, QLatin1String("criticalHeat")},
        std::pair{AwakeEndReason::restartRecovery, QLatin1String("restartRecovery")},
        std::pair{AwakeEndReason::replaced, QLatin1String("replaced")},
        std::pair{AwakeEndReason::failed, QLatin1String("failed")},
    };
};

} // namespace tolm

namespace tolm::AwakeEndReasons {

// Built at the first call and shared from then on; the reference stays valid, and the
// initialization of a local static is thread-safe.
const QList<AwakeEndReason>& allCases() {
    static const QList<AwakeEndReason> cases{
        AwakeEndReason::released,        AwakeEndReason::leaseExpired,      AwakeEndReason::deadlineReached,
        AwakeEndReason::batteryFloor,    AwakeEndReason::batteryUnreadable, AwakeEndReason::criticalHeat,
        AwakeEndReason::restartRecovery, AwakeEndReason::replaced,          AwakeEndReason::failed,
    };
    return cases;
}

// The tolm:: prefix matters: without it the call would prefer this very function over the template
// and recurse without end.
QString rawValue(AwakeEndReason reason) {
    return tolm::rawValue(reason);
}

std::optional<AwakeEndReason> fromRawValue(const QString& raw) {
    return tolm::fromRawValue<AwakeEndReason>(raw);
}

QString explanation(AwakeEndReason reason) {
    // There is no default label, so the compiler can warn when a new reason has no sentence.
    switch (reason) {
    case AwakeEndReason::released:
        return QStringLiteral("You turned off lid-closed mode.");
    case AwakeEndReason::leaseExpired:
        return QStringLiteral("Tolm stopped responding, so your Mac can sleep again.");
    case AwakeEndReason::deadlineReached:
        return QStringLiteral("The time you chose has ended.");
    case AwakeEndReason::batteryFloor:
        return QStringLiteral("The battery reached your low-battery limit.");
    case AwakeEndReason::batteryUnreadable:
        return QStringLiteral("The battery level could not be read, so sleep was turned back on.");
    case AwakeEndReason::criticalHeat:
        return QStringLiteral("Your Mac got too hot, so sleep was turned back on.");
    case AwakeEndReason::restartRecovery:
        return QStringLiteral("Your Mac restarted, so normal sleep was restored.");
    case AwakeEndReason::replaced:
        return QStringLiteral("A new awake session replaced the previous one.");
    case AwakeEndReason::failed:
        return QStringLiteral("Sleep settings could not be changed.");
    }
    // Only a value outside the enumeration gets here, and Q_UNREACHABLE makes that undefined
    // behaviour in a release build. The return is no fallback; callers must pass a declared
    // reason.
    Q_UNREACHABLE();
    return {};
}

} // namespace tolm::AwakeEndReasons
