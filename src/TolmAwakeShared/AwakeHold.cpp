/*
 * Writes a hold as a JSON object and reads it back, which is how it outlives the daemon in the
 * journal. The two methods must agree on keys and on what may be missing, or a field is lost or a
 * stored hold is rejected after a restart. One missing required field fails the whole decode, so
 * no half-filled hold is returned.
 */
#include "TolmAwakeShared/AwakeHold.h"

#include "TolmAwakeShared/AwakeJSON.h"

namespace tolm {

QJsonObject AwakeHold::toJson() const {
    QJsonObject object;
    object.insert(QStringLiteral("holdId"), AwakeJSON::uuidText(holdId));
    AwakeJSON::putTime(object, QStringLiteral("startedAt"), startedAt);
    AwakeJSON::putTime(object, QStringLiteral("until"), until);
    AwakeJSON::putTime(object, QStringLiteral("leaseExpiresAt"), leaseExpiresAt);
    object.insert(QStringLiteral("batteryFloor"), batteryFloor);
    object.insert(QStringLiteral("reason"), reason);
    object.insert(QStringLiteral("sleepWasDisabledBefore"), sleepWasDisabledBefore);
    object.insert(QStringLiteral("bootSession"), bootSession);
    // Stored as text, not as the enumerator's number, so reordering the enumeration does not
    // change the meaning of a stored journal.
    if (restoreReason) {
        object.insert(QStringLiteral("restoreReason"), AwakeEndReasons::rawValue(*restoreReason));
    }
    // The test is for presence, not for the value: the uid 0 is written as 0 and stays distinct
    // from no owner.
    if (ownerUid) {
        object.insert(QStringLiteral("ownerUid"), *ownerUid);
    }
    return object;
}

AwakeHold AwakeHold::fromJson(const QJsonObject& object) {
    AwakeHold hold;
    hold.holdId = AwakeJSON::requireUuid(object, QStringLiteral("holdId"));
    hold.startedAt = AwakeJSON::requireTime(object, QStringLiteral("startedAt"));
    // Of the three times only this one may be missing; a decoded hold always has a start and a
    // lease expiry.
    hold.until = AwakeJSON::optionalTime(object, QStringLiteral("until"));
    hold.leaseExpiresAt = AwakeJSON::requireTime(object, QStringLiteral("leaseExpiresAt"));
    hold.batteryFloor = AwakeJSON::requireInteger(object, QStringLiteral("batteryFloor"));
    hold.reason = AwakeJSON::requireString(object, QStringLiteral("reason"));
    hold.sleepWasDisabledBefore = AwakeJSON::requireBool(object, QStringLiteral("sleepWasDisabledBefore"));
    hold.bootSession = AwakeJSON::requireString(object, QStringLiteral("bootSession"));
    hold.restoreReason = AwakeJSON::optionalReason(object, QStringLiteral("restoreReason"));
    // Missing and null both leave the owner unset. A value of another type, such as the text
    // "501", still goes to requireInteger and throws, so a damaged owner is not mistaken for none.
    const QJsonValue owner = object.value(QStringLiteral("ownerUid"));
    if (!owner.isUndefined() && !owner.isNull()) {
        hold.ownerUid = AwakeJSON::requireInteger(object, QStringLiteral("ownerUid"));
    }
    return hold;
}

} // namespace tolm
