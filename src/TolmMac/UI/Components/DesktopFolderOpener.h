#pragma once

#include "TolmMac/UI/Components/FolderOpener.h"

namespace tolm {

// Opens folders with the desktop's file manager. Only existing folders are handed over, so a path that
// names a file can never be opened (and so run) by its default application.
class DesktopFolderOpener final : public FolderOpener {
public:
    bool showFolder(const QString& path) override;

    // The normalised path when it names an existing folder (symbolic links followed), else empty.
    static QString existingFolder(const QString& path);
};

} // namespace tolm
