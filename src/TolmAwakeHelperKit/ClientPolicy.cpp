/*
 * Finds out which process is at the other end of a local socket and whether its program is on an
 * allow list. The kernel's peer credentials give the process id, the proc file system gives that
 * process's executable and start time, and allowsExecutable() compares paths as plain strings.
 * That comparison works because make() stores canonical paths, with symbolic links resolved.
 */
#include "TolmAwakeHelperKit/ClientPolicy.h"

#include "TolmCore/CappedFile.h"

#include <QFileInfo>

#include <sys/socket.h>
#include <unistd.h>

namespace tolm {

// Relative, missing and duplicate paths and those that are not files are skipped. If none remain
// there is no policy at all, not an empty one.
std::optional<ClientPolicy> ClientPolicy::make(const QStringList& allowedExecutables) {
    QStringList resolved;
    for (const QString& path : allowedExecutables) {
        const QFileInfo info(path);
        if (!info.isAbsolute()) {
            continue;
        }
        const QString canonical = info.canonicalFilePath();
        if (!canonical.isEmpty() && QFileInfo(canonical).isFile() && !resolved.contains(canonical)) {
            resolved.append(canonical);
        }
    }
    if (resolved.isEmpty()) {
        return std::nullopt;
    }
    return ClientPolicy(resolved);
}

std::optional<PeerCredentials> ClientPolicy::credentials(int socketDescriptor) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof credentials || credentials.pid <= 0) {
        return std::nullopt;
    }
    return PeerCredentials{credentials.pid, credentials.uid, credentials.gid};
}

std::optional<QString> ClientPolicy::executableOf(qint64 pid, const QString& procRoot) {
    const QByteArray link = QStringLiteral("%1/%2/exe").arg(procRoot).arg(pid).toLocal8Bit();
    char buffer[4096];
    const ssize_t length = ::readlink(link.constData(), buffer, sizeof buffer);
    // readlink cuts a long target short without an error, so a completely filled buffer counts as
    // a failure.
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof buffer)) {
        return std::nullopt;
    }
    const QString path = QString::fromLocal8Bit(buffer, length);
    // A program file replaced or removed since it started is not the allowed program any more.
    if (path.endsWith(QStringLiteral(" (deleted)"))) {
        return std::nullopt;
    }
    return path;
}

std::optional<quint64> ClientPolicy::startTimeOf(qint64 pid, const QString& procRoot) {
    const auto stat = CappedFile::read(QStringLiteral("%1/%2/stat").arg(procRoot).arg(pid), 4096);
    if (!stat) {
        return std::nullopt;
    }
    // The command name in parentheses may hold spaces and parentheses itself; the fields follow the last one.
    const qsizetype close = stat->lastIndexOf(')');
    if (close < 0) {
        return std::nullopt;
    }
    // For "7 (a) b) S 1 ..." the text after the last parenthesis starts with S, so the state has
    // index 0 and the start time index 19.
    const QList<QByteArray> fields = stat->mid(close + 1).simplified().split(' ');
    // The state is the third field of the line, the start time the twenty-second.
    constexpr qsizetype startTimeIndex = 22 - 3;
    if (fields.size() <= startTimeIndex) {
        return std::nullopt;
    }
    bool ok = false;
    const quint64 value = fields.at(startTimeIndex).toULongLong(&ok);
    // Zero is treated as unreadable, like text that is not a number.
    return ok && value > 0 ? std::optional<quint64>(value) : std::nullopt;
}

bool ClientPolicy::allowsExecutable(const QString& resolvedPath) const {
    return m_allowed.contains(resolvedPath);
}

} // namespace tolm
