/*
 * Stands in for a desktop's notification service on a D-Bus connection supplied by the test. The
 * application's calls arrive at the public slots, the test inspects `calls`, and `click` and
 * `close` take the id of the notification the user is meant to have acted on.
 */
#pragma once

#include "testsupport/Platform/PrivateMessageBus.h"

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QVariantMap>

namespace tolm::testing {

// Plays the desktop's notification server: numbers and records each notification and sends the signals a
// click or a close would.
class NotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Call {
        QString applicationName;
        uint replaces = 0;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        uint id = 0;
    };

    explicit NotificationServer(QDBusConnection connection, QStringList capabilities = {});
    bool registerOnBus();

    QList<Call> calls;

    void click(uint id, const QString& action = QStringLiteral("default"));
    // Reason 2 is the protocol's code for a notification the user dismissed.
    void close(uint id, uint reason = 2);

public Q_SLOTS:
    QStringList GetCapabilities();
    uint Notify(const QString& applicationName, uint replaces, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout);
    void CloseNotification(uint id);

private:
    void emitSignal(const QString& name, const QVariantList& arguments);

    QDBusConnection m_connection;
    QStringList m_capabilities;
    // Starts at 1 because the protocol keeps 0 free: `replaces` is 0 when a notification replaces
    // none.
    uint m_next = 1;
};

} // namespace tolm::testing
