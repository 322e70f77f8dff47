#pragma once

#include "TolmCore/AwakeMode.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>

#include <optional>

namespace tolm {

// The user's lid-closed settings, kept across launches under the user default "awake.settings".
struct AwakeSettings {
    AwakeMode mode = AwakeMode::off;
    std::optional<double> until;          // seconds since 1970
    std::optional<double> chosenDuration; // seconds
    qint64 batteryFloor = 15;             // percent
    bool onlyOnPower = false;
    bool darkenDisplay = true;
    qint64 taskGraceMinutes = 10;
    bool acknowledgedSafety = false;

    // The battery floors the application offers and enforces, both ends included.
    struct Range {
        qint64 lowerBound;
        qint64 upperBound;
    };
    static constexpr Range batteryFloorRange{10, 50};
    // The durations offered for the timed mode, in seconds.
    static const QList<double>& durations();
    static qint64 clampedBatteryFloor(qint64 floor);

    // The stored form: the end time counts seconds since 2001-01-01 00:00:00 UTC there.
    QJsonObject toJson() const;
    QByteArray encoded() const;
    // Key by key: a missing or null key keeps its default; a wrong type or an unknown mode fails the whole
    // read (nothing). Values are taken as they are, without range checks.
    static std::optional<AwakeSettings> fromJson(const QJsonObject& object);
    static std::optional<AwakeSettings> decode(const QByteArray& bytes);

    friend bool operator==(const AwakeSettings&, const AwakeSettings&) = default;
};

} // namespace tolm
