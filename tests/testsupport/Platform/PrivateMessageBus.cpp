/*
 * Starts a dbus-daemon, learns its address from its standard output and opens named Qt connections
 * to it. A failed start leaves the address empty, which is how `isRunning()` reports it;
 * destruction drops the connections before it stops the daemon.
 */
#include "testsupport/Platform/PrivateMessageBus.h"

#include <QFileInfo>

namespace tolm {

PrivateMessageBus::PrivateMessageBus() {
    const QString daemon = QStringLiteral("/usr/bin/dbus-daemon");
    if (!QFileInfo(daemon).isExecutable()) {
        return;
    }
    // `--nofork` keeps the daemon as the direct child, so that terminating `m_daemon` reaches it.
    m_daemon.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                            QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(10'000)) {
        return;
    }
    // One read may bring only part of the line, so waiting goes on until a full line is there or a
    // wait fails.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10'000)) {
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateMessageBus::~PrivateMessageBus() {
    for (const QString& name : m_names) {
        QDBusConnection::disconnectFromBus(name);
    }
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5'000)) {
            m_daemon.kill();
            m_daemon.waitForFinished(5'000);
        }
    }
}

QDBusConnection PrivateMessageBus::connect(const QString& name) {
    m_names.append(name);
    return QDBusConnection::connectToBus(m_address, name);
}

} // namespace tolm
