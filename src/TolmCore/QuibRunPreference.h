#pragma once

#include <QString>

namespace tolm::QuibRunPreference {

// "quib-run.json" in the connector's support folder: the one file the application writes for the
// connector. True lets the assistants on this Mac approve their own steps.
QString file(const QString& home);

// Writes {"runWithoutAsking":true|false} compactly and atomically, creating missing folders with mode
// 0700. A file that already holds exactly that is left untouched. Throws std::system_error from the file
// system; a previous file stays in place on failure.
void write(bool runWithoutAsking, const QString& home);

} // namespace tolm::QuibRunPreference
