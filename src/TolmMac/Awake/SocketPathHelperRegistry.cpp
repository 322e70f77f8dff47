/*
 * Takes the presence of a socket at a given path as the helper's registration state; registering
 * only checks that state and changes nothing.
 */
#include "TolmMac/Awake/SocketPathHelperRegistry.h"

#include "TolmCore/Error.h"

#include <sys/stat.h>

namespace tolm {

SocketPathHelperRegistry::SocketPathHelperRegistry(QString socketPath)
    : m_socketPath(std::move(socketPath)) {}

int SocketPathHelperRegistry::status() {
    struct stat information {};
    // A failed stat and a path that is not a socket, such as a regular file, both count as not
    // registered.
    const bool listening =
        ::stat(m_socketPath.toLocal8Bit().constData(), &information) == 0 && S_ISSOCK(information.st_mode);
    return static_cast<int>(listening ? Status::enabled : Status::notRegistered);
}

QCoro::Task<> SocketPathHelperRegistry::registerService() {
    if (status() != static_cast<int>(Status::enabled)) {
        // Thrown inside a coroutine, so the caller meets the error when awaiting the task.
        throw Error(QStringLiteral("no helper listens on %1").arg(m_socketPath));
    }
    co_return;
}

} // namespace tolm
