#pragma once

#include <QString>
#include <QTextStream>

namespace tolm::gallery {

// Writes the sheets of the projects page and the project detail in the current look, each file named
// "<sheet>-<lookName>.png"; false when a file could not be written.
bool renderProjectSheets(const QString& folder, const QString& lookName, QTextStream& log);

} // namespace tolm::gallery
