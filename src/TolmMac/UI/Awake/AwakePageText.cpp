/*
 * Turns lid-closed state into the English strings shown to the user. Each function works from its
 * arguments alone and stores nothing, so a caller has to pass current values and ask again after a
 * change. Where the result is optional, nothing means there is no line to show.
 */
#include "TolmMac/UI/Awake/AwakePageText.h"

#include "TolmMac/App/DurationText.h"

namespace tolm::AwakePageText {

// Off is tested first, so it wins even if `holding` is still true. The controller's own title is
// used only when a mode is chosen but the machine is not being held awake.
QString statusTitle(AwakeMode mode, bool holding, const QString& controllerTitle) {
    if (mode == AwakeMode::off) {
        return QStringLiteral("Lid-closed mode is off");
    }
    if (holding) {
        return QStringLiteral("On · Your Mac stays awake");
    }
    return controllerTitle;
}

std::optional<QString> holdingSubtitle(bool holding, bool lidClosed) {
    if (!holding) {
        return std::nullopt;
    }
    return lidClosed ? QStringLiteral("Your Mac is working with the lid closed.")
                     : QStringLiteral("You can close the lid now.");
}

std::optional<QString> remainingText(std::optional<double> remaining) {
    if (!remaining) {
        return std::nullopt;
    }
    return DurationText::spoken(*remaining) + QStringLiteral(" remaining");
}

// The day test comes first, so 86400 reads "1 day" and not "24 hours". Below that the cast drops
// part hours: 5400 gives "1 hour". The plural starts at 7200, exactly where the truncated count
// reaches 2.
QString durationLabel(double seconds) {
    if (seconds >= 86400) {
        return QStringLiteral("1 day");
    }
    const auto hours = static_cast<qint64>(seconds / 3600);
    return QString::number(hours) + QStringLiteral(" hour") +
           (seconds >= 7200 ? QStringLiteral("s") : QString());
}

QString modeTitle(AwakeMode mode) {
    switch (mode) {
    case AwakeMode::timed:
        return QStringLiteral("For a set time");
    case AwakeMode::whileTasksRun:
        return QStringLiteral("While tasks run");
    case AwakeMode::untilTurnedOff:
        return QStringLiteral("Until I turn it off");
    case AwakeMode::off:
        break;
    }
    return QStringLiteral("Off");
}

// Off shares the text of the task mode, and `taskGraceMinutes` counts only for those two: a value
// of 5 reads "5 minutes after".
QString modeExplanation(AwakeMode mode, qint64 taskGraceMinutes) {
    switch (mode) {
    case AwakeMode::timed:
        return QStringLiteral("Your Mac returns to normal sleep when the timer ends.");
    case AwakeMode::untilTurnedOff:
        return QStringLiteral(
            "Your Mac stays awake until you turn this off. Battery and temperature limits still apply.");
    case AwakeMode::whileTasksRun:
    case AwakeMode::off:
        break;
    }
    return QStringLiteral("Your Mac returns to normal sleep ") + QString::number(taskGraceMinutes) +
           QStringLiteral(" minutes after Claude and Codex finish working.");
}

// A missing percentage is treated like a missing battery, whatever `onExternalPower` says. The
// early return also guards the dereference below it.
QString batteryText(bool hasBattery, std::optional<qint64> batteryPercent, bool onExternalPower) {
    if (!hasBattery || !batteryPercent) {
        return QStringLiteral("Power adapter");
    }
    return QString::number(*batteryPercent) + QStringLiteral("% · ") +
           (onExternalPower ? QStringLiteral("Plugged in") : QStringLiteral("On battery"));
}

QString temperatureText(ThermalState thermal) {
    switch (thermal) {
    case ThermalState::nominal:
        return QStringLiteral("Normal");
    case ThermalState::fair:
        return QStringLiteral("Warm");
    case ThermalState::serious:
        return QStringLiteral("Hot");
    case ThermalState::critical:
        return QStringLiteral("Too hot");
    }
    // Reached only by a value outside the four named states.
    return QStringLiteral("Unknown");
}

bool temperatureIsDangerous(ThermalState thermal) {
    return thermal == ThermalState::serious || thermal == ThermalState::critical;
}

// The reading decides only whether there is a lid to speak of; the word itself comes from
// `closed`.
QString lidText(std::optional<bool> lidReading, bool closed) {
    if (!lidReading) {
        return QStringLiteral("No lid");
    }
    return closed ? QStringLiteral("Closed") : QStringLiteral("Open");
}

QString assistantsText(bool busy) {
    return busy ? QStringLiteral("Working") : QStringLiteral("Idle");
}

QString batteryFloorText(qint64 floor) {
    return QString::number(floor) + QStringLiteral("% battery");
}

QString graceText(qint64 minutes) {
    return QString::number(minutes) + QStringLiteral(" min");
}

} // namespace tolm::AwakePageText
