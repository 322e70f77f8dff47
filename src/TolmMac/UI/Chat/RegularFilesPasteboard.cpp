/*
 * Asks the file system about each local path on every call, so the result follows the disk at that
 * moment.
 */
#include "TolmMac/UI/Chat/RegularFilesPasteboard.h"

#include <QFile>

#include <sys/stat.h>

namespace tolm {

QList<QUrl> RegularFilesPasteboard::urls() const {
    QList<QUrl> files;
    for (const QUrl& url : m_source.urls()) {
        if (isLocalRegularFile(url)) {
            files.append(url);
        }
    }
    return files;
}

bool RegularFilesPasteboard::isLocalRegularFile(const QUrl& url) {
    if (!url.isLocalFile()) {
        return false;
    }
    struct stat status {};
    // A path that is missing or can't be examined makes stat fail and is left out.
    return ::stat(QFile::encodeName(url.toLocalFile()).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace tolm
