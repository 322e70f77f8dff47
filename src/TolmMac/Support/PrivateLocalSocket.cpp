#include "TolmMac/Support/PrivateLocalSocket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolm::PrivateLocalSocket {

QString serverName(const QString& base) {
    // The shared temporary folder lets another user take the name first; the runtime folder does not.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat info {};
    if (runtime.startsWith('/') && ::stat(runtime.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_uid == ::getuid() && (info.st_mode & 077) == 0) {
        return QString::fromLocal8Bit(runtime) + u'/' + base;
    }
    return QStringLiteral("%1-%2").arg(base).arg(::getuid());
}

bool peerIsThisUser(qintptr descriptor) {
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    return descriptor >= 0 &&
           ::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           credentials.uid == ::getuid();
}

} // namespace tolm::PrivateLocalSocket
