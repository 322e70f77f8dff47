#pragma once

#include <QByteArray>
#include <QString>

namespace tolm {

// Writes the "claude" program that starts the newest checked build of Claude Code that the Claude app
// downloaded; the builds live in versioned folders whose names change with every update.
namespace ClaudeAppLauncher {

// Writes the launcher into `folder` (created owner-only when missing) unless it already holds these
// bytes, makes it owner-only and executable, and returns its absolute path. Throws std::system_error.
QString install(const QString& downloads, const QString& folder);

// The launcher's text for the given builds folder.
QByteArray text(const QString& downloads);

} // namespace ClaudeAppLauncher

} // namespace tolm
