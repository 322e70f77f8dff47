#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace tolm {

// A message bus of the test's own: a dbus-daemon started for the test and stopped with it.
class PrivateMessageBus {
public:
    PrivateMessageBus();
    ~PrivateMessageBus();

    bool isRunning() const { return !m_address.isEmpty(); }
    // A new connection to the bus under its own name.
    QDBusConnection connect(const QString& name);

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
};

} // namespace tolm
