#pragma once

#include <QString>
#include <QTextStream>

namespace tolm::gallery {

// Writes the main window in each of its states (splash, restoring, onboarding, shell with badges, toast and
// update, lid-closed mode on, account menu) in the current look, each file named
// "shell-<state>-<lookName>.png"; false when a file could not be written.
bool renderShellSheets(const QString& folder, const QString& lookName, QTextStream& log);
// Shows the signed-in main window on the page named by its raw value ("home", "settings", ...) over the same
// hand-set pages, live until the application quits, so that a screen reader can read it. Returns the exit
// code; 2 for an unknown page.
int showShellWindow(const QString& page, QTextStream& log);

} // namespace tolm::gallery
