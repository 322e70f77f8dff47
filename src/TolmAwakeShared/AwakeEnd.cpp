/*
 * Converts the end of a hold to and from JSON. Reading requires both keys, so a missing one throws
 * instead of leaving the struct's default of failed at time 0.
 */
#include "TolmAwakeShared/AwakeEnd.h"

#include "TolmAwakeShared/AwakeJSON.h"

namespace tolm {

QJsonObject AwakeEnd::toJson() const {
    QJsonObject object;
    object.insert(QStringLiteral("reason"), AwakeEndReasons::rawValue(reason));
    AwakeJSON::putTime(object, QStringLiteral("at"), at);
    return object;
}

AwakeEnd AwakeEnd::fromJson(const QJsonObject& object) {
    AwakeEnd end;
    end.reason = AwakeJSON::requireReason(object, QStringLiteral("reason"));
    end.at = AwakeJSON::requireTime(object, QStringLiteral("at"));
    return end;
}

} // namespace tolm
