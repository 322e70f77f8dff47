#pragma once

#include "TolmMac/Awake/HelperRegistry.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

namespace tolm {

// The helper's socket unit under systemd, asked over D-Bus: its unit file state says whether the helper
// is registered. The state is read once and then again only when systemd announces a change of unit files
// or of the unit, so nothing runs while nothing changes. Registering enables and starts the units; systemd
// asks the policy kit, which may ask the user for an administrator's password.
class SystemdHelperRegistry final : public QObject, public HelperRegistry {
    Q_OBJECT

public:
    struct Options {
        QString socketUnit = QStringLiteral("tolm-awake.socket");
        QString serviceUnit = QStringLiteral("tolm-awake.service");
        // A complete copy of the application has its settings file beside the executable.
        QString installMarker;
        int callTimeoutMilliseconds = 25'000;
        // The administrator may take a while to answer the password prompt.
        int authorizationTimeoutMilliseconds = 300'000;
    };

    static inline const QString service = QStringLiteral("org.freedesktop.systemd1");
    static inline const QString managerPath = QStringLiteral("/org/freedesktop/systemd1");
    static inline const QString managerInterface = QStringLiteral("org.freedesktop.systemd1.Manager");

    // The bus is asked on first use only.
    explicit SystemdHelperRegistry(std::function<QDBusConnection()> bus, QObject* parent = nullptr);
    SystemdHelperRegistry(std::function<QDBusConnection()> bus, Options options, QObject* parent = nullptr);

    bool runsFromInstalledCopy() override;
    int status() override;
    QCoro::Task<> refresh() override;
    QCoro::Task<> registerService() override;
    void openApprovalSettings() override {}

    bool known() const { return m_status.has_value(); }

    // A unit file state ("enabled", "masked", …) to a status value.
    static int statusFromUnitFileState(const QString& state);
    // The object path systemd gives a unit of that name.
    static QString unitPath(const QString& unitName);

private Q_SLOTS:
    void unitFilesChanged();
    void unitPropertiesChanged(const QString& interface, const QVariantMap& changed,
                               const QStringList& invalidated);

private:
    QDBusConnection& bus();
    void subscribe();
    QDBusMessage managerCall(const QString& method, const QVariantList& arguments) const;
    // Enable the units, reload, start the socket.
    QList<QDBusMessage> registrationSteps() const;
    // Sends one call and throws tolm::Error with systemd's description when it fails.
    QCoro::Task<QDBusMessage> call(QDBusMessage message, int timeoutMilliseconds);

    std::function<QDBusConnection()> m_busFactory;
    std::optional<QDBusConnection> m_bus;
    Options m_options;
    std::optional<int> m_status;
    bool m_subscribed = false;
    quint64 m_reads = 0;
};

} // namespace tolm
