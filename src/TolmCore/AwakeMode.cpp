/*
 * Ties each lid-closed mode to its stored text and its title for the user. The raw value functions
 * forward to the shared templates, which work from the table specialised here.
 */
#include "TolmCore/AwakeMode.h"

#include "TolmCore/RawValue.h"

#include <array>
#include <utility>

namespace tolm {

// Must be declared before the templates are used for AwakeMode below. These texts are the stored
// form, so changing one makes settings saved with it unreadable.
template <> struct RawValueTable<AwakeMode> {
    static constexpr std::array cases{
        std::pair{AwakeMode::off, QLatin1String("off")},
        std::pair{AwakeMode::timed, QLatin1String("timed")},
        std::pair{AwakeMode::untilTurnedOff, QLatin1String("untilTurnedOff")},
        std::pair{AwakeMode::whileTasksRun, QLatin1String("whileTasksRun")},
    };
};

} // namespace tolm

namespace tolm::AwakeModes {

const QList<AwakeMode>& allCases() {
    // Kept apart from the table above, so a new mode has to be added to both.
    static const QList<AwakeMode> cases{AwakeMode::off, AwakeMode::timed, AwakeMode::untilTurnedOff,
                                        AwakeMode::whileTasksRun};
    return cases;
}

QString rawValue(AwakeMode mode) {
    return tolm::rawValue(mode);
}

std::optional<AwakeMode> fromRawValue(const QString& text) {
    return tolm::fromRawValue<AwakeMode>(text);
}

QString title(AwakeMode mode) {
    switch (mode) {
    case AwakeMode::off:
        return QStringLiteral("Off");
    case AwakeMode::timed:
        return QStringLiteral("For a set time");
    case AwakeMode::untilTurnedOff:
        return QStringLiteral("Until I turn it off");
    case AwakeMode::whileTasksRun:
        return QStringLiteral("While tasks run");
    }
    return {};
}

} // namespace tolm::AwakeModes
