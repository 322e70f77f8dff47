#pragma once

#include <QString>
#include <QTextStream>

namespace tolm::gallery {

// Writes the profile and settings page sheets in the current look, each file named "<sheet>-<lookName>.png";
// false when a file could not be written.
bool renderSettingsSheets(const QString& folder, const QString& lookName, QTextStream& log);

} // namespace tolm::gallery
