#pragma once

#include "Platform/Notifier.h"

#include <QDBusConnection>
#include <QHash>
#include <QString>

#include <optional>

class QDBusPendingCallWatcher;

namespace tolm {

// Notifications through the desktop's notification server ("org.freedesktop.Notifications" on the session
// bus). The server numbers what it shows; the numbers are kept per identifier so that a notification with a
// known identifier replaces the shown one, and a click ("ActionInvoked" with the default action) comes back
// with the identifier and user info it was posted with.
class FreedesktopNotifier final : public Notifier {
    Q_OBJECT

public:
    static inline const QString service = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString interface = QStringLiteral("org.freedesktop.Notifications");
    // Notifications remembered for replacement and clicks; the oldest are forgotten first.
    static constexpr int rememberedLimit = 200;

    // `applicationId` is the installed application's identifier; without one nothing is shown.
    FreedesktopNotifier(QDBusConnection bus, std::optional<QString> applicationId, QString applicationName,
                        QObject* parent = nullptr);

    bool available() const override;
    void requestPermission() override {}
    void post(const UserNotification& notification) override;

    // The body as the server shows it: plain text, escaped when the server reads markup in bodies.
    static QString bodyText(const QString& body, bool serverReadsMarkup);

private Q_SLOTS:
    void actionInvoked(uint id, const QString& actionKey);
    void notificationClosed(uint id, uint reason);

private:
    struct Shown {
        QString identifier;
        QVariantMap userInfo;
        quint64 order = 0;
    };

    void send(const UserNotification& notification);
    void sent(const UserNotification& notification, QDBusPendingCallWatcher* watcher);
    void forgetOldest();

    QDBusConnection m_bus;
    std::optional<QString> m_applicationId;
    QString m_applicationName;
    // The server's number of the shown notification, by identifier.
    QHash<QString, uint> m_ids;
    QHash<uint, Shown> m_shown;
    // A post whose identifier still waits for the server's number goes out once the number is known.
    QHash<QString, std::optional<UserNotification>> m_waiting;
    quint64 m_order = 0;
    // Until the server has said otherwise, bodies are escaped.
    bool m_serverReadsMarkup = true;
};

} // namespace tolm
