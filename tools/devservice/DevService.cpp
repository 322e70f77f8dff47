#include "devservice/DevService.h"

namespace tolm::devservice {

DevService::DevService(Clock& clock, QObject* parent)
    : QObject(parent)
    , m_auth(m_server, clock)
    , m_chat(m_server)
    , m_macs(m_server, m_auth)
    , m_assistantSocket(m_server, m_auth, clock)
    , m_updateFeed(m_server)
    , m_connectorRelease(m_server)
    , m_connectorLinks(m_server, m_auth, m_macs, clock) {
    m_server.setInterceptor(
        [this](const ServerRequest& request, ServerReply& reply) { return intercept(request, reply); });
}

DevService::~DevService() = default;

bool DevService::start(quint16 port) {
    return m_server.listen(QHostAddress::LocalHost, port);
}

void DevService::followSelectedSessions() {
    connect(&m_macs, &MacStandIn::sessionSelected, &m_assistantSocket, &AssistantSocketStandIn::showSession,
            Qt::UniqueConnection);
}

void DevService::paceReplies(TimerFactory& timers, qint64 milliseconds) {
    m_chat.paceReplies(timers, milliseconds);
    m_assistantSocket.paceReplies(timers, milliseconds);
}

void DevService::inject(Failure failure) {
    m_failures.push_back(std::move(failure));
}

void DevService::failNext(const QString& pathPrefix, int status, const QByteArray& body, int count) {
    inject(Failure{Failure::Kind::status, QByteArray(), pathPrefix, status, body, count});
}

void DevService::holdNext(const QString& pathPrefix, int count) {
    inject(Failure{Failure::Kind::hold, QByteArray(), pathPrefix, 0, QByteArray(), count});
}

void DevService::releaseHeld() {
    // Emptied before serving, so a request held while these are being answered joins a fresh list,
    // not the one being walked.
    auto held = std::exchange(m_held, {});
    for (auto& [request, reply] : held) {
        // serve() skips the interceptor; dispatch() would record the request a second time and
        // could hold it again.
        m_server.serve(request, reply);
    }
}

QList<ServerRequest> DevService::receivedRequests(const QString& path) const {
    QList<ServerRequest> found;
    for (const auto& request : m_received) {
        if (request.path == path) {
            found.append(request);
        }
    }
    return found;
}

QList<ServerRequest> DevService::receivedRequestsUnder(const QString& pathPrefix) const {
    QList<ServerRequest> found;
    for (const auto& request : m_received) {
        if (request.path.startsWith(pathPrefix)) {
            found.append(request);
        }
    }
    return found;
}

bool DevService::intercept(const ServerRequest& request, ServerReply& reply) {
    m_received.append(request);
    for (auto it = m_failures.begin(); it != m_failures.end(); ++it) {
        if ((!it->method.isEmpty() && it->method != request.method) ||
            !request.path.startsWith(it->pathPrefix)) {
            continue;
        }
        // Copied because erase() destroys the entry. A count of 2 falls to 1 and stays, then falls
        // to 0 and goes; a negative count is not lowered, so its entry matches until
        // clearFailures().
        const Failure failure = *it;
        if (it->count > 0 && --it->count == 0) {
            m_failures.erase(it);
        }
        switch (failure.kind) {
        case Failure::Kind::status:
            reply.send(failure.status, failure.body,
                       failure.body.isEmpty() ? QByteArray() : "application/json");
            return true;
        case Failure::Kind::malformed:
            reply.send(200, "<html>not json", "application/json");
            return true;
        case Failure::Kind::hold:
            m_held.emplace_back(request, reply);
            return true;
        case Failure::Kind::drop:
            reply.drop();
            return true;
        case Failure::Kind::cutOff:
            // With an 11-byte body the head announces 11 bytes and 5 go out.
            reply.sendCutOff(200, failure.body, "application/json", failure.body.size() / 2);
            return true;
        }
    }
    return false;
}

} // namespace tolm::devservice
