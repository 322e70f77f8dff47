/*
 * Normalises a path, checks that it names a folder, and only then hands it to the desktop.
 */
#include "TolmMac/UI/Components/DesktopFolderOpener.h"

#include "TolmCore/ProjectCatalog.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace tolm {

QString DesktopFolderOpener::existingFolder(const QString& path) {
    const QString normalized = ProjectCatalog::normalize(path);
    if (normalized.isEmpty()) {
        return {};
    }
    const QFileInfo info(normalized);
    return info.isDir() ? normalized : QString();
}

bool DesktopFolderOpener::showFolder(const QString& path) {
    const QString folder = existingFolder(path);
    if (folder.isEmpty()) {
        return false;
    }
    // fromLocalFile takes the string as a path, so a "#" or "?" in a folder name stays part of it.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

} // namespace tolm
