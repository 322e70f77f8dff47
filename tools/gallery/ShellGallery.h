#pragma once

#include <QString>
#include <QTextStream>

namespace tolm::gallery {

// Writes the main window in each of its states (splash, restoring, onboarding, shell with badges, toast and
// update, lid-closed mode on, account menu) in the current look, each file named
// "shell-<state>-<lookName>.png"; false when a file could not be written.
bool renderShellSheets(const QString& folder, const QString& lookName, QTextStream& log);

} // namespace tolm::gallery
