#include "TolmAwakeHelperKit/HelperSocketServer.h"

#include "TolmAwakeHelperKit/AwakeHelperService.h"
#include "TolmAwakeHelperKit/HelperLog.h"
#include "TolmAwakeShared/AwakeJSON.h"
#include "TolmAwakeShared/HelperMessage.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tolm {

namespace {

// A client that stops reading its replies is dropped rather than buffered for ever.
constexpr qsizetype outgoingLimit = 1024 * 1024;

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

struct HelperSocketServer::Client {
    int descriptor = -1;
    PeerCredentials credentials;
    HelperFrameReader reader;
    QByteArray outgoing;
    std::unique_ptr<QSocketNotifier> readNotifier;
    std::unique_ptr<QSocketNotifier> writeNotifier;
};

HelperSocketServer::HelperSocketServer(AwakeHelperService& service, std::optional<ClientPolicy> policy,
                                       QObject* parent)
    : QObject(parent)
    , m_service(service)
    , m_policy(std::move(policy)) {}

HelperSocketServer::~HelperSocketServer() {
    while (!m_clients.empty()) {
        drop(m_clients.begin()->first);
    }
    delete m_acceptNotifier;
    if (m_listening >= 0) {
        ::close(m_listening);
    }
    if (!m_boundPath.isEmpty()) {
        ::unlink(m_boundPath.toLocal8Bit().constData());
    }
}

bool HelperSocketServer::listen(const QString& path, QString* error) {
    const QByteArray bytes = path.toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (bytes.isEmpty() || bytes.size() >= static_cast<qsizetype>(sizeof address.sun_path)) {
        *error = QStringLiteral("the socket path is empty or too long");
        return false;
    }
    std::memcpy(address.sun_path, bytes.constData(), bytes.size());

    struct stat existing {};
    if (::lstat(bytes.constData(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode)) {
            *error = QStringLiteral("%1 exists and is not a socket").arg(path);
            return false;
        }
        ::unlink(bytes.constData());
    }
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0) {
        *error = systemError();
        return false;
    }
    if (::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(descriptor, 16) != 0) {
        *error = systemError();
        ::close(descriptor);
        return false;
    }
    // Any local program may knock; the vetting of each peer decides who is let in.
    ::chmod(bytes.constData(), 0666);
    m_boundPath = path;
    startServing(descriptor);
    return true;
}

bool HelperSocketServer::adopt(int listeningDescriptor, QString* error) {
    const int flags = ::fcntl(listeningDescriptor, F_GETFL);
    if (flags < 0 || ::fcntl(listeningDescriptor, F_SETFL, flags | O_NONBLOCK) != 0 ||
        ::fcntl(listeningDescriptor, F_SETFD, FD_CLOEXEC) != 0) {
        *error = systemError();
        return false;
    }
    startServing(listeningDescriptor);
    return true;
}

void HelperSocketServer::startServing(int descriptor) {
    m_listening = descriptor;
    m_acceptNotifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    connect(m_acceptNotifier, &QSocketNotifier::activated, this, [this] { acceptClients(); });
}

void HelperSocketServer::acceptClients() {
    for (;;) {
        const int descriptor = ::accept4(m_listening, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (descriptor < 0) {
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            return;
        }
        PeerCredentials credentials;
        if (!vet(descriptor, credentials)) {
            ::close(descriptor);
            continue;
        }
        auto client = std::make_unique<Client>();
        client->descriptor = descriptor;
        client->credentials = credentials;
        client->readNotifier = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
        connect(client->readNotifier.get(), &QSocketNotifier::activated, this,
                [this, descriptor] { readFrom(descriptor); });
        m_clients.emplace(descriptor, std::move(client));
        // Counted now, so that an idle check that runs next cannot end the process this client just reached.
        m_service.connectionOpened();
    }
}

bool HelperSocketServer::vet(int descriptor, PeerCredentials& credentials) {
    if (!m_policy) {
        qCCritical(HelperLog::listener(), "refusing connection: no allowed client is configured");
        return false;
    }
    const auto peer = ClientPolicy::credentials(descriptor);
    if (!peer) {
        qCCritical(HelperLog::listener(), "refusing connection: the peer's credentials could not be read");
        return false;
    }
    const auto executable = ClientPolicy::executableOf(peer->pid);
    if (!executable || !m_policy->allowsExecutable(*executable)) {
        qCCritical(HelperLog::listener(),
                   "refusing connection from process %lld: %s is not an allowed client",
                   static_cast<long long>(peer->pid),
                   HelperLog::loggable(executable.value_or(QStringLiteral("an unknown program")))
                       .toUtf8()
                       .constData());
        return false;
    }
    credentials = *peer;
    return true;
}

void HelperSocketServer::readFrom(int descriptor) {
    auto found = m_clients.find(descriptor);
    if (found == m_clients.end()) {
        return;
    }
    Client& client = *found->second;
    char buffer[16384];
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count > 0) {
            client.reader.append(QByteArray(buffer, count));
            while (auto payload = client.reader.next()) {
                handle(client, *payload);
                if (m_clients.find(descriptor) == m_clients.end()) {
                    return;
                }
            }
            if (client.reader.failed()) {
                qCWarning(HelperLog::listener(),
                          "closing a connection that sent an oversized or empty frame");
                drop(descriptor);
                return;
            }
            continue;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        }
        drop(descriptor);
        return;
    }
}

void HelperSocketServer::handle(Client& client, const QByteArray& payload) {
    HelperRequest request;
    try {
        request = AwakeJSON::decode<HelperRequest>(payload);
    } catch (const AwakeCodingError& error) {
        qCWarning(HelperLog::listener(), "closing a connection that sent a malformed request: %s",
                  HelperLog::loggable(error.description()).toUtf8().constData());
        drop(client.descriptor);
        return;
    }
    const HelperCaller caller{client.credentials.uid};
    HelperReply reply;
    reply.id = request.id;
    HelperServiceReply answer;
    switch (request.call) {
    case HelperCall::helperInfo:
        reply.data = QString::fromUtf8(m_service.helperInfo());
        break;
    case HelperCall::hold:
        answer = m_service.hold(request.argument.value_or(QString()).toUtf8(), caller);
        break;
    case HelperCall::release:
        answer = m_service.release(request.argument.value_or(QString()), caller);
        break;
    case HelperCall::status:
        answer = m_service.status(caller);
        break;
    }
    if (request.call != HelperCall::helperInfo) {
        if (answer.data) {
            reply.data = QString::fromUtf8(*answer.data);
        }
        reply.message = answer.message;
    }
    try {
        send(client, HelperFrame::encode(AwakeJSON::encode(reply)));
    } catch (const AwakeCodingError&) {
        drop(client.descriptor);
    }
}

void HelperSocketServer::send(Client& client, const QByteArray& frame) {
    client.outgoing.append(frame);
    if (client.outgoing.size() > outgoingLimit) {
        drop(client.descriptor);
        return;
    }
    flush(client);
}

void HelperSocketServer::flush(Client& client) {
    while (!client.outgoing.isEmpty()) {
        const ssize_t count =
            ::send(client.descriptor, client.outgoing.constData(), client.outgoing.size(), MSG_NOSIGNAL);
        if (count > 0) {
            client.outgoing.remove(0, count);
            continue;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!client.writeNotifier) {
                const int descriptor = client.descriptor;
                client.writeNotifier = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Write);
                connect(client.writeNotifier.get(), &QSocketNotifier::activated, this, [this, descriptor] {
                    const auto found = m_clients.find(descriptor);
                    if (found != m_clients.end()) {
                        flush(*found->second);
                    }
                });
            }
            client.writeNotifier->setEnabled(true);
            return;
        }
        drop(client.descriptor);
        return;
    }
    if (client.writeNotifier) {
        client.writeNotifier->setEnabled(false);
    }
}

void HelperSocketServer::drop(int descriptor) {
    const auto found = m_clients.find(descriptor);
    if (found == m_clients.end()) {
        return;
    }
    std::unique_ptr<Client> client = std::move(found->second);
    m_clients.erase(found);
    client->readNotifier->setEnabled(false);
    if (client->writeNotifier) {
        client->writeNotifier->setEnabled(false);
    }
    // The notifiers may be the senders of the signal being handled; let the event loop delete them.
    client->readNotifier.release()->deleteLater();
    if (client->writeNotifier) {
        client->writeNotifier.release()->deleteLater();
    }
    ::close(descriptor);
    m_service.connectionClosed();
}

} // namespace tolm
