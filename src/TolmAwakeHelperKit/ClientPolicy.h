#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tolm {

// The peer of a connected Unix-domain socket, as the kernel saw it when it connected.
struct PeerCredentials {
    qint64 pid = 0;
    qint64 uid = 0;
    qint64 gid = 0;
    // When the process started, in clock ticks since boot; 0 when unknown.
    quint64 startTime = 0;
};

// Which programs may talk to the daemon: the application's executables, by their resolved paths.
class ClientPolicy {
public:
    // Absent when no allowed executable is configured or none of them exists: every client is refused then.
    static std::optional<ClientPolicy> make(const QStringList& allowedExecutables);

    // The peer's credentials on a connected socket; absent when the kernel does not give them.
    static std::optional<PeerCredentials> credentials(int socketDescriptor);
    // The resolved path of the process's executable; absent when it is gone, unreadable or was replaced.
    static std::optional<QString> executableOf(qint64 pid, const QString& procRoot = QStringLiteral("/proc"));
    // The process's start time (clock ticks since boot), which tells it from a later process of the same id.
    static std::optional<quint64> startTimeOf(qint64 pid, const QString& procRoot = QStringLiteral("/proc"));

    bool allowsExecutable(const QString& resolvedPath) const;
    const QStringList& allowedExecutables() const { return m_allowed; }

private:
    explicit ClientPolicy(QStringList allowed)
        : m_allowed(std::move(allowed)) {}

    QStringList m_allowed;
};

} // namespace tolm
