/*
 * Turns the daemon's status into a JSON object and back. The protocol number, the version and the
 * active flag are required on reading, and the other fields may be missing. An unset hold id,
 * sleep setting or last end is written by leaving out its key, so the reader gets an absent value
 * back.
 */
#include "TolmAwakeShared/AwakeHelperStatus.h"

#include "TolmAwakeShared/AwakeJSON.h"

namespace tolm {

QJsonObject AwakeHelperStatus::toJson() const {
    QJsonObject object;
    object.insert(QStringLiteral("protocolVersion"), protocolVersion);
    object.insert(QStringLiteral("helperVersion"), helperVersion);
    object.insert(QStringLiteral("active"), active);
    if (holdId) {
        object.insert(QStringLiteral("holdId"), AwakeJSON::uuidText(*holdId));
    }
    AwakeJSON::putTime(object, QStringLiteral("startedAt"), startedAt);
    AwakeJSON::putTime(object, QStringLiteral("until"), until);
    AwakeJSON::putTime(object, QStringLiteral("leaseExpiresAt"), leaseExpiresAt);
    // False and absent differ: false says that sleep is on, while a missing key says that the
    // setting is unknown. Writing a default here would lose that.
    if (sleepDisabled) {
        object.insert(QStringLiteral("sleepDisabled"), *sleepDisabled);
    }
    if (lastEnd) {
        object.insert(QStringLiteral("lastEnd"), lastEnd->toJson());
    }
    return object;
}

// The fields are not checked against each other: an active status without a "holdId" decodes, so
// callers have to test each optional before using it.
AwakeHelperStatus AwakeHelperStatus::fromJson(const QJsonObject& object) {
    AwakeHelperStatus status;
    status.protocolVersion = AwakeJSON::requireInteger(object, QStringLiteral("protocolVersion"));
    status.helperVersion = AwakeJSON::requireString(object, QStringLiteral("helperVersion"));
    status.active = AwakeJSON::requireBool(object, QStringLiteral("active"));
    status.holdId = AwakeJSON::optionalUuid(object, QStringLiteral("holdId"));
    status.startedAt = AwakeJSON::optionalTime(object, QStringLiteral("startedAt"));
    status.until = AwakeJSON::optionalTime(object, QStringLiteral("until"));
    status.leaseExpiresAt = AwakeJSON::optionalTime(object, QStringLiteral("leaseExpiresAt"));
    status.sleepDisabled = AwakeJSON::optionalBool(object, QStringLiteral("sleepDisabled"));
    // The last end is optional as a whole but not in part: a "lastEnd" with a reason and no "at"
    // throws, and the whole status fails with it.
    if (const auto end = AwakeJSON::optionalObject(object, QStringLiteral("lastEnd"))) {
        status.lastEnd = AwakeEnd::fromJson(*end);
    }
    return status;
}

} // namespace tolm
