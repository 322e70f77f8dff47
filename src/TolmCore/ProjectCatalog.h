#pragma once

#include "TolmCore/MacSnapshot.h"
#include "TolmCore/ProjectSummary.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tolm::ProjectCatalog {

// The projects of the snapshot's sessions (only those of `deviceId` when one is given) and of the saved
// folders: busy ones first, then those with sessions, then by name in the user's locale, ignoring case.
QList<ProjectSummary> build(const MacSnapshot& snapshot, const std::optional<QString>& deviceId,
                            const QStringList& savedFolders);

// The trimmed, standardised absolute path without a trailing slash; empty when the path is not
// absolute or holds a NUL character. Empty means no folder at all.
QString normalize(const QString& path);

// The path with the home folder shown as "~"; any other path in full.
QString displayPath(const QString& path, const QString& home);

} // namespace tolm::ProjectCatalog
