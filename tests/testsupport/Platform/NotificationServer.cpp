/*
 * Plays the desktop notification service on a given bus connection. Clients call the exported
 * slots, Notify records each request in calls, and the test uses click() and close() to send the
 * matching signals back.
 */
#include "testsupport/Platform/NotificationServer.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace tolm::testing {

namespace {

const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

} // namespace

NotificationServer::NotificationServer(QDBusConnection connection, QStringList capabilities)
    : m_connection(std::move(connection))
    , m_capabilities(std::move(capabilities)) {}

bool NotificationServer::registerOnBus() {
    // The object is registered before the name, so a client that sees the service appear can reach
    // it at once.
    return m_connection.registerObject(path, this, QDBusConnection::ExportAllSlots) &&
           m_connection.registerService(interface);
}

QStringList NotificationServer::GetCapabilities() {
    return m_capabilities;
}

uint NotificationServer::Notify(const QString& applicationName, uint replaces, const QString&,
                                const QString& summary, const QString& body, const QStringList& actions,
                                const QVariantMap& hints, int) {
    // A replacement keeps the id it names and uses up no new one: replacing 5 returns 5.
    const uint id = replaces != 0 ? replaces : m_next++;
    calls.append(Call{applicationName, replaces, summary, body, actions, hints, id});
    return id;
}

void NotificationServer::CloseNotification(uint id) {
    // A client's request is confirmed by the same signal that the test sends through close().
    close(id, 3);
}

void NotificationServer::click(uint id, const QString& action) {
    // Sends the action only; a test that expects the notification to close as well must call
    // close().
    emitSignal(QStringLiteral("ActionInvoked"), {id, action});
}

void NotificationServer::close(uint id, uint reason) {
    emitSignal(QStringLiteral("NotificationClosed"), {id, reason});
}

void NotificationServer::emitSignal(const QString& name, const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createSignal(path, interface, name);
    message.setArguments(arguments);
    m_connection.send(message);
}

} // namespace tolm::testing
