/*
 * Maps a hold request to and from its JSON object, one key per field, so both directions must use
 * the same key names and value types. Ranges are not checked here.
 */
#include "TolmAwakeShared/AwakeHoldRequest.h"

#include "TolmAwakeShared/AwakeJSON.h"

namespace tolm {

QJsonObject AwakeHoldRequest::toJson() const {
    QJsonObject object;
    object.insert(QStringLiteral("holdId"), AwakeJSON::uuidText(holdId));
    // An absent end time adds no key, which optionalTime reads back as absent.
    AwakeJSON::putTime(object, QStringLiteral("until"), until);
    object.insert(QStringLiteral("leaseSeconds"), leaseSeconds);
    object.insert(QStringLiteral("batteryFloor"), batteryFloor);
    object.insert(QStringLiteral("reason"), reason);
    return object;
}

AwakeHoldRequest AwakeHoldRequest::fromJson(const QJsonObject& object) {
    // Any field that fails to read throws, so a half-filled request is not returned.
    AwakeHoldRequest request;
    request.holdId = AwakeJSON::requireUuid(object, QStringLiteral("holdId"));
    request.until = AwakeJSON::optionalTime(object, QStringLiteral("until"));
    request.leaseSeconds = AwakeJSON::requireInteger(object, QStringLiteral("leaseSeconds"));
    request.batteryFloor = AwakeJSON::requireInteger(object, QStringLiteral("batteryFloor"));
    request.reason = AwakeJSON::requireString(object, QStringLiteral("reason"));
    return request;
}

} // namespace tolm
