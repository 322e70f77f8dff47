#include "TolmCore/AwakeMode.h"

namespace tolm::AwakeModes {

const QList<AwakeMode>& allCases() {
    static const QList<AwakeMode> cases{AwakeMode::off, AwakeMode::timed, AwakeMode::untilTurnedOff,
                                        AwakeMode::whileTasksRun};
    return cases;
}

QString rawValue(AwakeMode mode) {
    switch (mode) {
    case AwakeMode::off:
        return QStringLiteral("off");
    case AwakeMode::timed:
        return QStringLiteral("timed");
    case AwakeMode::untilTurnedOff:
        return QStringLiteral("untilTurnedOff");
    case AwakeMode::whileTasksRun:
        return QStringLiteral("whileTasksRun");
    }
    return {};
}

std::optional<AwakeMode> fromRawValue(const QString& text) {
    for (AwakeMode mode : allCases()) {
        if (rawValue(mode) == text) {
            return mode;
        }
    }
    return std::nullopt;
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
