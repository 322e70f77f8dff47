#pragma once

#include "TolmAwakeShared/AwakeEnd.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace tolm {

// The daemon's picture of itself, carried in the replies to hold, release and status.
struct AwakeHelperStatus {
    qint64 protocolVersion = 0;
    QString helperVersion;
    bool active = false;
    std::optional<QUuid> holdId;
    std::optional<double> startedAt; // seconds since 1970, as every time below
    std::optional<double> until;
    std::optional<double> leaseExpiresAt;
    std::optional<bool> sleepDisabled; // absent when the setting could not be read
    std::optional<AwakeEnd> lastEnd;

    AwakeHelperStatus() = default;
    AwakeHelperStatus(qint64 protocolVersion, QString helperVersion, bool active,
                      std::optional<QUuid> holdId = std::nullopt,
                      std::optional<double> startedAt = std::nullopt,
                      std::optional<double> until = std::nullopt,
                      std::optional<double> leaseExpiresAt = std::nullopt,
                      std::optional<bool> sleepDisabled = std::nullopt,
                      std::optional<AwakeEnd> lastEnd = std::nullopt)
        : protocolVersion(protocolVersion)
        , helperVersion(std::move(helperVersion))
        , active(active)
        , holdId(holdId)
        , startedAt(startedAt)
        , until(until)
        , leaseExpiresAt(leaseExpiresAt)
        , sleepDisabled(sleepDisabled)
        , lastEnd(lastEnd) {}

    QJsonObject toJson() const;
    // Throws AwakeCodingError.
    static AwakeHelperStatus fromJson(const QJsonObject& object);

    friend bool operator==(const AwakeHelperStatus&, const AwakeHelperStatus&) = default;
};

} // namespace tolm
