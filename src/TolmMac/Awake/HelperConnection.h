#pragma once

#include "TolmMac/Awake/HelperConnecting.h"

#include <QObject>
#include <QSet>

#include <memory>
#include <optional>

namespace tolm {

class HelperRegistry;
class TimerFactory;

// The application's end of the helper daemon's socket. It registers the daemon with the service manager,
// keeps one connection, lets it carry requests only once the peer proves to run as a trusted user (root
// unless configured otherwise), and turns each call into a reply or a sentence for the user. No call waits
// longer than 30 s, whatever the connection does.
class HelperConnection final : public QObject, public HelperConnecting {
    Q_OBJECT

public:
    struct Options {
        static inline const QString installedSocketPath = QStringLiteral("/run/tolm-awake/awake.sock");
        QString socketPath = installedSocketPath;
        QSet<qint64> trustedUsers{0};
        qint64 timeoutMilliseconds = 30'000;
    };

    static inline const QString notEnabledMessage =
        QStringLiteral("Turn on the Tolm helper to use lid-closed mode.");
    static inline const QString notRespondingMessage =
        QStringLiteral("The Tolm helper is not responding. Turn lid-closed mode off and on again.");
    static inline const QString noAnswerMessage = QStringLiteral("The Tolm helper did not answer.");
    static inline const QString timedOutDescription = QStringLiteral("The helper request timed out.");
    static inline const QString registrationFailedMessage = QStringLiteral(
        "systemd did not turn on the Tolm helper. Allow it when this computer asks for an administrator's "
        "password, then try again.");

    HelperConnection(HelperRegistry& registry, TimerFactory& timers, QObject* parent = nullptr);
    HelperConnection(HelperRegistry& registry, TimerFactory& timers, Options options,
                     QObject* parent = nullptr);
    ~HelperConnection() override;

    HelperState state() override;
    QCoro::Task<HelperState> refreshedState() override;
    QCoro::Task<HelperState> registerHelper() override;
    void openApprovalSettings() override;

    QCoro::Task<AwakeHelperStatus> status() override;
    QCoro::Task<AwakeHelperStatus> hold(AwakeHoldRequest request) override;
    QCoro::Task<AwakeHelperStatus> release(QUuid holdId) override;

    bool hasConnection() const { return m_link != nullptr; }

    // The user the peer of a connected Unix socket runs as; nothing when the kernel does not say.
    static std::optional<qint64> peerUser(int socketDescriptor);

private:
    class Link;
    struct Call;
    struct CallAwaiter;

    QCoro::Task<AwakeHelperStatus> statusCall(QString call, std::optional<QString> argument);
    Link* makeConnection();
    void linkEnded(Link* link);

    HelperRegistry& m_registry;
    TimerFactory& m_timers;
    Options m_options;
    Link* m_link = nullptr; // cleared by the link as it ends
    qint64 m_nextId = 1;
};

} // namespace tolm
