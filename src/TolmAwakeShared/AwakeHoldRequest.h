#pragma once

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace tolm {

// A request to keep the machine awake, or to renew the hold of the same id. Application to daemon.
struct AwakeHoldRequest {
    QUuid holdId;
    std::optional<double> until; // seconds since 1970; absent means no end time
    qint64 leaseSeconds = 0;
    qint64 batteryFloor = 0; // percent
    QString reason;

    AwakeHoldRequest() = default;
    AwakeHoldRequest(QUuid holdId, std::optional<double> until, qint64 leaseSeconds, qint64 batteryFloor,
                     QString reason)
        : holdId(holdId)
        , until(until)
        , leaseSeconds(leaseSeconds)
        , batteryFloor(batteryFloor)
        , reason(std::move(reason)) {}

    QJsonObject toJson() const;
    // Throws AwakeCodingError.
    static AwakeHoldRequest fromJson(const QJsonObject& object);

    friend bool operator==(const AwakeHoldRequest&, const AwakeHoldRequest&) = default;
};

} // namespace tolm
