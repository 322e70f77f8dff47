/*
 * Shows notifications through the desktop's D-Bus notification service and reports clicks on them.
 * post() sends at once unless a call for the same identifier is still unanswered, in which case
 * the newest version waits in m_waiting until sent() handles the reply. m_ids leads from an
 * identifier to the server's id, and m_shown from that id back to the identifier and user data
 * that a click must report. Replacing, closing and forgetting a notification have to keep these
 * two maps in step.
 */
#include "Platform/FreedesktopNotifier.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QStringList>

namespace tolm {

namespace {

const QString defaultAction = QStringLiteral("default");

} // namespace

FreedesktopNotifier::FreedesktopNotifier(QDBusConnection bus, std::optional<QString> applicationId,
                                         QString applicationName, QObject* parent)
    : Notifier(parent)
    , m_bus(std::move(bus))
    , m_applicationId(std::move(applicationId))
    , m_applicationName(std::move(applicationName)) {
    if (!m_bus.isConnected()) {
        return;
    }
    // These slots are looked up by their text signature at run time, so changing a name or
    // parameter type breaks the connection without a compile error.
    m_bus.connect(service, objectPath, interface, QStringLiteral("ActionInvoked"), this,
                  SLOT(actionInvoked(uint, QString)));
    m_bus.connect(service, objectPath, interface, QStringLiteral("NotificationClosed"), this,
                  SLOT(notificationClosed(uint, uint)));
    const QDBusMessage capabilities =
        QDBusMessage::createMethodCall(service, objectPath, interface, QStringLiteral("GetCapabilities"));
    // The query is asynchronous, so construction does not wait for the server. Notifications sent
    // before the reply use the initial value of m_serverReadsMarkup.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(capabilities), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QStringList> reply = *finished;
        if (!reply.isError()) {
            m_serverReadsMarkup = reply.value().contains(QStringLiteral("body-markup"));
        }
    });
}

bool FreedesktopNotifier::available() const {
    if (!m_applicationId || m_applicationId->isEmpty() || !m_bus.isConnected()) {
        return false;
    }
    QDBusConnectionInterface* bus = m_bus.interface();
    if (bus == nullptr) {
        return false;
    }
    if (bus->isServiceRegistered(service).value()) {
        return true;
    }
    // A service that is not running can still be started by the bus on demand, so being
    // activatable counts as available.
    const QDBusReply<QStringList> activatable = bus->call(QStringLiteral("ListActivatableNames"));
    return activatable.isValid() && activatable.value().contains(service);
}

void FreedesktopNotifier::post(const UserNotification& notification) {
    if (!m_applicationId || !m_bus.isConnected()) {
        return;
    }
    // The id to replace is known only once the reply arrives; sending sooner could show a second
    // notification. If versions 1, 2 and 3 are posted while 1 is unanswered, 3 overwrites 2 and is
    // sent after the reply.
    if (m_waiting.contains(notification.identifier)) {
        m_waiting[notification.identifier] = notification;
        return;
    }
    send(notification);
}

void FreedesktopNotifier::send(const UserNotification& notification) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, objectPath, interface, QStringLiteral("Notify"));
    // An id of 0 asks the server for a new notification, while a known id replaces the one on
    // screen.
    const uint replaces = m_ids.value(notification.identifier, 0);
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), *m_applicationId);
    // The order and types of these arguments are fixed by the Notify call. The actions are pairs
    // of key and label, the icon is left empty, and -1 leaves the expiry time to the server.
    call << m_applicationName << replaces << QString() << notification.title
         << bodyText(notification.body, m_serverReadsMarkup)
         << QStringList{defaultAction, QStringLiteral("Open")} << hints << -1;
    // A key without a value means that a call is unanswered and nothing waits behind it.
    m_waiting.insert(notification.identifier, std::nullopt);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, notification](QDBusPendingCallWatcher* finished) { sent(notification, finished); });
}

void FreedesktopNotifier::sent(const UserNotification& notification, QDBusPendingCallWatcher* watcher) {
    watcher->deleteLater();
    const QDBusPendingReply<uint> reply = *watcher;
    if (!reply.isError()) {
        const uint id = reply.value();
        // If the server answers with a new id, the old record is dropped, so late signals for the
        // old id are ignored.
        if (const auto previous = m_ids.constFind(notification.identifier);
            previous != m_ids.constEnd() && *previous != id) {
            m_shown.remove(*previous);
        }
        m_ids.insert(notification.identifier, id);
        m_shown.insert(id, Shown{notification.identifier, notification.userInfo, ++m_order});
        forgetOldest();
    }
    // The mark is removed even after an error, or later posts would wait forever. This comes after
    // the id is stored, so that the next version replaces this one, and before send(), which sets
    // a new mark.
    const std::optional<UserNotification> next = m_waiting.take(notification.identifier);
    if (next) {
        send(*next);
    }
}

void FreedesktopNotifier::forgetOldest() {
    while (m_shown.size() > rememberedLimit) {
        auto oldest = m_shown.begin();
        for (auto it = m_shown.begin(); it != m_shown.end(); ++it) {
            if (it->order < oldest->order) {
                oldest = it;
            }
        }
        // The identifier is read through the iterator, so this has to come before the erase that
        // invalidates it.
        m_ids.remove(oldest->identifier);
        m_shown.erase(oldest);
    }
}

void FreedesktopNotifier::actionInvoked(uint id, const QString& actionKey) {
    // Signals may concern notifications of other applications, so an id that is not recorded here
    // is ignored.
    const auto found = m_shown.constFind(id);
    if (found == m_shown.constEnd() || actionKey != defaultAction) {
        return;
    }
    Q_EMIT clicked(found->identifier, found->userInfo);
}

void FreedesktopNotifier::notificationClosed(uint id, uint) {
    const auto found = m_shown.constFind(id);
    if (found == m_shown.constEnd()) {
        return;
    }
    // A click is announced before the close, so the record is no longer needed.
    if (m_ids.value(found->identifier) == id) {
        // With the id gone, the next post under this identifier creates a new notification instead
        // of replacing a closed one.
        m_ids.remove(found->identifier);
    }
    m_shown.erase(found);
}

QString FreedesktopNotifier::bodyText(const QString& body, bool serverReadsMarkup) {
    if (!serverReadsMarkup) {
        return body;
    }
    QString escaped = body;
    // The ampersand goes first: "a<b" becomes "a&lt;b", whereas escaping it last would turn that
    // into "a&amp;lt;b".
    escaped.replace(u'&', QStringLiteral("&amp;"));
    escaped.replace(u'<', QStringLiteral("&lt;"));
    escaped.replace(u'>', QStringLiteral("&gt;"));
    return escaped;
}

} // namespace tolm
