#pragma once

#include "TolmAwakeHelperKit/ClientPolicy.h"
#include "TolmAwakeShared/HelperFrame.h"

#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <optional>

class QSocketNotifier;

namespace tolm {

class AwakeHelperService;

// The daemon's end of the helper socket: accepts clients on a Unix-domain stream socket, lets in only the
// allowed programs, and answers their framed requests through the service, in order, on this thread.
class HelperSocketServer final : public QObject {
    Q_OBJECT

public:
    HelperSocketServer(AwakeHelperService& service, std::optional<ClientPolicy> policy,
                       QObject* parent = nullptr);
    ~HelperSocketServer() override;

    // Binds a new socket at the path (a stale socket there is replaced; any other file is left alone).
    bool listen(const QString& path, QString* error);
    // Serves a socket that is already bound and listening, as a service manager hands it over.
    bool adopt(int listeningDescriptor, QString* error);
    int clientCount() const { return static_cast<int>(m_clients.size()); }

private:
    struct Client;

    void acceptClients();
    bool vet(int descriptor, PeerCredentials& credentials);
    void readFrom(int descriptor);
    void handle(Client& client, const QByteArray& payload);
    void send(Client& client, const QByteArray& frame);
    void flush(Client& client);
    void drop(int descriptor);
    void startServing(int descriptor);

    AwakeHelperService& m_service;
    std::optional<ClientPolicy> m_policy;
    int m_listening = -1;
    QString m_boundPath;
    QSocketNotifier* m_acceptNotifier = nullptr;
    std::map<int, std::unique_ptr<Client>> m_clients;
};

} // namespace tolm
