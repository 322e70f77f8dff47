#pragma once

#include "TolmMac/Awake/LidSource.h"

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

namespace tolm {

// The lid from the login manager ("org.freedesktop.login1"): its "LidClosed" and "Docked" properties, and
// whether closing suspends from its "HandleLidSwitch" settings. A subscription listens for the manager's
// PropertiesChanged signal, so the lid costs nothing while it does not move.
class LogindLidSource final : public QObject, public LidSource {
    Q_OBJECT

public:
    static inline const QString service = QStringLiteral("org.freedesktop.login1");
    static inline const QString objectPath = QStringLiteral("/org/freedesktop/login1");
    static inline const QString interface = QStringLiteral("org.freedesktop.login1.Manager");
    static constexpr int callTimeoutMilliseconds = 2000;

    explicit LogindLidSource(QDBusConnection bus, QObject* parent = nullptr);
    ~LogindLidSource() override;

    std::optional<bool> property(LidProperty property) override;
    bool subscribe(std::function<void()> onMessage) override;
    void unsubscribe() override;

    // Whether closing the lid suspends, by the manager's properties: the docked action while docked, else the
    // plain one; anything but "ignore" and "lock" suspends. Nothing without the setting.
    static std::optional<bool> closingSuspends(const QVariantMap& properties);

private Q_SLOTS:
    void propertiesChanged(const QString& changedInterface, const QVariantMap& changed,
                           const QStringList& invalidated);

private:
    std::optional<QVariantMap> readAll() const;

    QDBusConnection m_bus;
    std::function<void()> m_onMessage;
    bool m_connected = false;
};

} // namespace tolm
