#pragma once

#include "testsupport/Platform/PrivateMessageBus.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QStringList>

namespace tolm {

// Plays systemd's manager for the helper's units: one unit file state, the calls a registration makes
// (each recorded with whether it allowed the policy kit to ask the user), and the change signals.
class FakeSystemdManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.systemd1.Manager")

public:
    struct Call {
        QString method;
        QVariantList arguments;
        bool interactive = false;
    };

    explicit FakeSystemdManager(QDBusConnection connection);
    bool registerOnBus();

    // Empty: the unit file is not there.
    QString unitFileState = QStringLiteral("disabled");
    // A method named here answers with this D-Bus error (name, message).
    QString failingMethod;
    QString failureName = QStringLiteral("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired");
    QString failureMessage = QStringLiteral("Interactive authentication required.");
    QList<Call> calls;

    // Changes the state and announces it, as enabling or disabling the units from elsewhere does.
    void changeUnitFiles(const QString& state);
    QStringList methods() const;

public Q_SLOTS:
    QString GetUnitFileState(const QString& unit);
    void Subscribe();
    bool EnableUnitFiles(const QStringList& units, bool runtime, bool force);
    void Reload();
    QDBusObjectPath StartUnit(const QString& unit, const QString& mode);

private:
    bool record(const QString& method, const QVariantList& arguments);

    QDBusConnection m_connection;
};

} // namespace tolm
