#pragma once

#include <QString>
#include <QTextStream>

namespace tolm::gallery {

// Writes the sheet of the menu-bar panel in its main states in the current look, named
// "menu-bar-panel-<lookName>.png"; false when the file could not be written.
bool renderMenuBarSheets(const QString& folder, const QString& lookName, QTextStream& log);

// Opens the menu-bar popup over a busy day's hand-set models, live until the application quits, so that a
// screen reader can read it. Returns the exit code.
int showMenuBarPopup();

} // namespace tolm::gallery
