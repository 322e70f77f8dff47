#pragma once

#include <QString>

namespace tolm {

// Shows a folder in the desktop's file manager.
class FolderOpener {
public:
    virtual ~FolderOpener() = default;

    // Opens a file-manager window on the folder; false when it is not an existing folder or nothing opened.
    virtual bool showFolder(const QString& path) = 0;
};

} // namespace tolm
