/*
 * Two checks to make before a system service is used: whether a bus address or socket exists,
 * tested without opening a connection, and whether a named service is registered on an open bus.
 */
#include "TolmMac/Awake/SystemBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDir>
#include <QFileInfo>

namespace tolm::SystemBus {

bool findable(const QProcessEnvironment& environment, const QString& root) {
    if (!environment.value(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS")).isEmpty()) {
        return true;
    }
    const QDir base(root);
    return QFileInfo::exists(base.filePath(QStringLiteral("run/dbus/system_bus_socket"))) ||
           QFileInfo::exists(base.filePath(QStringLiteral("var/run/dbus/system_bus_socket")));
}

bool serviceRuns(const QDBusConnection& bus, const QString& service) {
    if (!bus.isConnected() || !bus.interface()) {
        return false;
    }
    // An error reply makes isValid() false, so a failed query counts as not running.
    const QDBusReply<bool> registered = bus.interface()->isServiceRegistered(service);
    return registered.isValid() && registered.value();
}

} // namespace tolm::SystemBus
