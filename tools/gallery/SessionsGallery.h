#pragma once

#include <QString>
#include <QTextStream>

namespace tolm::gallery {

// Writes the sheets of the sessions views (decision cards, session detail forms, approvals inbox, sessions
// page) in the current look, each file named "<sheet>-<lookName>.png"; false when a file could not be
// written.
bool renderSessionSheets(const QString& folder, const QString& lookName, QTextStream& log);

} // namespace tolm::gallery
