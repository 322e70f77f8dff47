#pragma once

#include <QString>
#include <QTextStream>

namespace tolm::gallery {

// Writes the sheets of the home views (the overview in its main link states, the connection pill in every
// state, the assistant tools and Zudivuv cards) in the current look, each file named
// "<sheet>-<lookName>.png"; false when a file could not be written.
bool renderHomeSheets(const QString& folder, const QString& lookName, QTextStream& log);

} // namespace tolm::gallery
