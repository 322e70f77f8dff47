#pragma once

#include "TolmAwakeHelperKit/ClientPolicy.h"
#include "TolmAwakeShared/HelperFrame.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <deque>
#include <map>
#include <memory>
#include <optional>

class QSocketNotifier;
class QTimer;

namespace tolm {

class AwakeHelperService;
class HoldAuthorizing;
class RefusalLog;
struct HelperRequest;
struct HelperServiceReply;

// The daemon's end of the helper socket: accepts clients on a Unix-domain stream socket, lets in only the
// allowed programs, asks the authority before a hold, renewal or release, and answers through the service.
// Serving is fair and bounded, so that no client can keep the event loop (and the service's timers) from
// running: a cap on connections (in all and per user) that leaves descriptors free for restoring sleep,
// a few accepts per turn, one frame per connection per turn of the event loop, and a cap on unread replies.
class HelperSocketServer final : public QObject {
    Q_OBJECT

public:
    struct Limits {
        int maximumConnections = 64;
        int maximumConnectionsPerUser = 8;
        int acceptsPerTurn = 64;
        qsizetype maximumUnreadReplies = 64 * 1024; // bytes, beyond the socket's own small buffer
        qint64 refusalLogInterval = 60'000;         // milliseconds
    };
    // Descriptors never given to clients: restoring sleep runs a tool and writes the journal.
    static constexpr int reservedDescriptors = 64;
    static inline const QString notAllowedMessage =
        QStringLiteral("Only the person using this Mac can keep it awake with the lid closed.");

    HelperSocketServer(AwakeHelperService& service, std::optional<ClientPolicy> policy,
                       HoldAuthorizing& authority, QObject* parent = nullptr);
    HelperSocketServer(AwakeHelperService& service, std::optional<ClientPolicy> policy,
                       HoldAuthorizing& authority, Limits limits, QObject* parent = nullptr);
    ~HelperSocketServer() override;

    // Binds a new socket at the path (a stale socket there is replaced; any other file is left alone).
    bool listen(const QString& path, QString* error);
    // Serves a socket that is already bound and listening, as a service manager hands it over.
    bool adopt(int listeningDescriptor, QString* error);
    int clientCount() const { return static_cast<int>(m_clients.size()); }
    // The connection cap in force: the configured one, lowered to fit the descriptor limit.
    int connectionCap() const { return m_connectionCap; }
    qint64 refusedConnections() const;

private:
    struct Client;

    void startServing(int descriptor);
    void acceptClients();
    void shedOneConnection();
    void admit(int descriptor);
    std::optional<QString> vet(int descriptor, PeerCredentials& credentials) const;
    Client* find(quint64 serial);
    void readFrom(quint64 serial);
    void markReady(Client& client);
    void serveTurn();
    void resume(quint64 serial);
    void handle(Client& client, const QByteArray& payload);
    void answerAuthorized(quint64 serial, const HelperRequest& request, bool allowed);
    void reply(Client& client, qint64 requestId, const HelperServiceReply& answer);
    void send(Client& client, const QByteArray& frame);
    void flush(quint64 serial);
    void drop(quint64 serial);

    AwakeHelperService& m_service;
    std::optional<ClientPolicy> m_policy;
    HoldAuthorizing& m_authority;
    Limits m_limits;
    int m_connectionCap = 0;
    int m_listening = -1;
    int m_spareDescriptor = -1;
    QString m_boundPath;
    QSocketNotifier* m_acceptNotifier = nullptr;
    RefusalLog* m_refusedConnections = nullptr;
    RefusalLog* m_refusedCalls = nullptr;
    quint64 m_nextSerial = 1;
    std::map<quint64, std::unique_ptr<Client>> m_clients;
    QHash<qint64, int> m_connectionsPerUser;
    std::deque<quint64> m_ready;
    QTimer* m_turnTimer = nullptr;
};

} // namespace tolm
