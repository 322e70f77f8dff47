/*
 * Turns the kernel's boot id file into a trimmed string, cut at the first NUL byte.
 */
#include "TolmAwakeHelperKit/BootSession.h"

#include <QFile>

namespace tolm::BootSession {

QString current(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("unknown");
    }
    const QByteArray bytes = file.read(256);
    // A full buffer may mean a longer file, so 255 bytes pass and 256 do not.
    if (bytes.size() >= 256) {
        return QStringLiteral("unknown");
    }
    const QString text =
        QString::fromUtf8(bytes.left(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0'))).trimmed();
    return text.isEmpty() ? QStringLiteral("unknown") : text;
}

} // namespace tolm::BootSession
