#pragma once

#include <QString>
#include <QtGlobal>

namespace tolm::AwakeHelperIdentity {

// What the application and the helper daemon agree on about the daemon's identity.
inline const QString label = QStringLiteral("com.ardenfel.tolm.mac.awake");
inline const QString machServiceName = label;
inline const QString plistName = QStringLiteral("com.ardenfel.tolm.mac.awake.plist");
inline const QString appBundleIdentifier = QStringLiteral("com.ardenfel.tolm.mac");
inline constexpr qint64 protocolVersion = 1;

} // namespace tolm::AwakeHelperIdentity
