#pragma once

#include <QString>
#include <QVariantMap>

namespace tolm::Bundle {

// The application's short version ("0.0.0" when the build has none); sent in the client header of service
// requests and in the user agent of downloads.
QString shortVersion();

// The application's settings: a JSON object in "TolmMac.settings.json" beside the executable, read once.
// A missing or unreadable file gives an empty map.
QVariantMap information();
QVariantMap readSettingsFile(const QString& path);
QString settingsFilePath();

} // namespace tolm::Bundle
