#pragma once

#include <QString>
#include <QTextStream>

namespace tolm::gallery {

// Writes the sheets of the lid-closed page in its states, its safety sheet and its helper guide in the
// current look, each file named "awake-<state>-<lookName>.png"; false when a file could not be written.
bool renderAwakeSheets(const QString& folder, const QString& lookName, QTextStream& log);

} // namespace tolm::gallery
