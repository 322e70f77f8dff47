#pragma once

#include "TolmAwakeShared/AwakeEndReason.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace tolm {

// The daemon's one active hold, also the record of its journal.
struct AwakeHold {
    QUuid holdId;
    double startedAt = 0; // seconds since 1970, as every time below
    std::optional<double> until;
    double leaseExpiresAt = 0;
    qint64 batteryFloor = 0; // percent
    QString reason;
    // Sleep was already off when the hold began; ending the hold then leaves it off.
    bool sleepWasDisabledBefore = false;
    QString bootSession;
    // Set once the hold has begun to end: the reason it is ending for.
    std::optional<AwakeEndReason> restoreReason;
    // The user whose client started the hold; only that user may renew or release it. Absent in a
    // journal that names no owner, and then no client owns it.
    std::optional<qint64> ownerUid;

    AwakeHold() = default;
    // A new hold: no restoration under way yet.
    AwakeHold(QUuid holdId, double startedAt, std::optional<double> until, double leaseExpiresAt,
              qint64 batteryFloor, QString reason, bool sleepWasDisabledBefore, QString bootSession,
              std::optional<qint64> ownerUid = std::nullopt)
        : holdId(holdId)
        , startedAt(startedAt)
        , until(until)
        , leaseExpiresAt(leaseExpiresAt)
        , batteryFloor(batteryFloor)
        , reason(std::move(reason))
        , sleepWasDisabledBefore(sleepWasDisabledBefore)
        , bootSession(std::move(bootSession))
        , ownerUid(ownerUid) {}

    QJsonObject toJson() const;
    // Throws AwakeCodingError.
    static AwakeHold fromJson(const QJsonObject& object);

    friend bool operator==(const AwakeHold&, const AwakeHold&) = default;
};

} // namespace tolm
