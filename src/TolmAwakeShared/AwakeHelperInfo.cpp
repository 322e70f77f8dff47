/*
 * Carries the daemon's protocol number and version text as a flat JSON object. Reading requires
 * both but does not compare the number with the protocol this side speaks, so a differing one
 * decodes normally.
 */
#include "TolmAwakeShared/AwakeHelperInfo.h"

#include "TolmAwakeShared/AwakeJSON.h"

namespace tolm {

QJsonObject AwakeHelperInfo::toJson() const {
    QJsonObject object;
    object.insert(QStringLiteral("protocolVersion"), protocolVersion);
    object.insert(QStringLiteral("helperVersion"), helperVersion);
    return object;
}

AwakeHelperInfo AwakeHelperInfo::fromJson(const QJsonObject& object) {
    AwakeHelperInfo info;
    info.protocolVersion = AwakeJSON::requireInteger(object, QStringLiteral("protocolVersion"));
    info.helperVersion = AwakeJSON::requireString(object, QStringLiteral("helperVersion"));
    return info;
}

} // namespace tolm
