/*
 * Converts the lid-closed settings to and from their stored JSON. Writing goes from toJson to
 * compact bytes in encoded; reading goes from decode through fromJson, which starts from the
 * defaults and overwrites the keys that are present. The small typed readers throw WrongType on a
 * mismatch, and fromJson turns that into an empty result, so a half-read object never reaches the
 * caller. The end time changes its epoch on the way in and out.
 */
#include "TolmCore/AwakeSettings.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace tolm {

namespace {

// Seconds from 1970-01-01 to 2001-01-01, both at 00:00:00 UTC.
constexpr double referenceDateOffset = 978307200.0;

// These names are the stored format, shared by writing and reading; renaming one would make saved
// values fall back to their defaults.
const QLatin1StringView modeKey("mode");
const QLatin1StringView untilKey("until");
const QLatin1StringView chosenDurationKey("chosenDuration");
const QLatin1StringView batteryFloorKey("batteryFloor");
const QLatin1StringView onlyOnPowerKey("onlyOnPower");
const QLatin1StringView darkenDisplayKey("darkenDisplay");
const QLatin1StringView taskGraceMinutesKey("taskGraceMinutes");
const QLatin1StringView acknowledgedSafetyKey("acknowledgedSafety");

// Stays inside this file: thrown by the readers below and caught in fromJson.
struct WrongType {};

// Treats an explicit null like a missing key, so both leave the default in place.
bool present(const QJsonObject& object, QLatin1StringView key) {
    const QJsonValue value = object.value(key);
    return !value.isUndefined() && !value.isNull();
}

double number(const QJsonValue& value) {
    if (!value.isDouble() || !std::isfinite(value.toDouble())) {
        throw WrongType{};
    }
    return value.toDouble();
}

// JSON numbers are read as doubles, so 15.0 is accepted as 15 while 15.5 fails.
qint64 integer(const QJsonValue& value) {
    const double raw = number(value);
    // 2^63 is the first value past the signed 64-bit range.
    if (raw != std::trunc(raw) || raw < -9223372036854775808.0 || raw >= 9223372036854775808.0) {
        throw WrongType{};
    }
    return static_cast<qint64>(raw);
}

// Numbers and texts are not converted, so 1 or "true" fails.
bool flag(const QJsonValue& value) {
    if (!value.isBool()) {
        throw WrongType{};
    }
    return value.toBool();
}

} // namespace

const QList<double>& AwakeSettings::durations() {
    static const QList<double> values{3600, 10800, 28800, 86400};
    return values;
}

// Both ends are allowed: 5 becomes 10, 50 stays 50 and 80 becomes 50.
qint64 AwakeSettings::clampedBatteryFloor(qint64 floor) {
    return std::clamp(floor, batteryFloorRange.lowerBound, batteryFloorRange.upperBound);
}

QJsonObject AwakeSettings::toJson() const {
    QJsonObject object;
    object.insert(modeKey, AwakeModes::rawValue(mode));
    // An absent end time leaves the key out instead of writing null. An end of 978307260 seconds
    // since 1970 is stored as 60.
    if (until) {
        object.insert(untilKey, *until - referenceDateOffset);
    }
    if (chosenDuration) {
        object.insert(chosenDurationKey, *chosenDuration);
    }
    object.insert(batteryFloorKey, batteryFloor);
    object.insert(onlyOnPowerKey, onlyOnPower);
    object.insert(darkenDisplayKey, darkenDisplay);
    object.insert(taskGraceMinutesKey, taskGraceMinutes);
    object.insert(acknowledgedSafetyKey, acknowledgedSafety);
    return object;
}

QByteArray AwakeSettings::encoded() const {
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
}

std::optional<AwakeSettings> AwakeSettings::fromJson(const QJsonObject& object) {
    AwakeSettings settings;
    try {
        if (present(object, modeKey)) {
            const QJsonValue value = object.value(modeKey);
            if (!value.isString()) {
                return std::nullopt;
            }
            // An unknown mode text fails the read instead of falling back to off.
            const auto mode = AwakeModes::fromRawValue(value.toString());
            if (!mode) {
                return std::nullopt;
            }
            settings.mode = *mode;
        }
        if (present(object, untilKey)) {
            // Undoes the shift made in toJson; both must use the same offset or the end time moves
            // with every save and load.
            settings.until = number(object.value(untilKey)) + referenceDateOffset;
        }
        if (present(object, chosenDurationKey)) {
            settings.chosenDuration = number(object.value(chosenDurationKey));
        }
        if (present(object, batteryFloorKey)) {
            settings.batteryFloor = integer(object.value(batteryFloorKey));
        }
        if (present(object, onlyOnPowerKey)) {
            settings.onlyOnPower = flag(object.value(onlyOnPowerKey));
        }
        if (present(object, darkenDisplayKey)) {
            settings.darkenDisplay = flag(object.value(darkenDisplayKey));
        }
        if (present(object, taskGraceMinutesKey)) {
            settings.taskGraceMinutes = integer(object.value(taskGraceMinutesKey));
        }
        if (present(object, acknowledgedSafetyKey)) {
            settings.acknowledgedSafety = flag(object.value(acknowledgedSafetyKey));
        }
    } catch (const WrongType&) {
        return std::nullopt;
    }
    return settings;
}

// Bytes that do not parse, and valid JSON with something other than an object at the top, give
// nothing; an empty object gives the defaults.
std::optional<AwakeSettings> AwakeSettings::decode(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    return fromJson(document.object());
}

} // namespace tolm
