/*
 * Listens on a local socket and turns incoming bytes into frames, frames into requests, and
 * requests into replies from `handler`. Everything is driven by socket signals, so an event loop
 * has to run. The client of the newest request is remembered, which lets a test withhold a reply
 * in the handler and send it afterwards with `answerLate`.
 */
#pragma once

#include "TolmAwakeShared/AwakeJSON.h"
#include "TolmAwakeShared/HelperFrame.h"
#include "TolmAwakeShared/HelperMessage.h"

#include <QList>
#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tolm::testing {

// A daemon on a real socket: reads framed requests and answers through the handler; no answer when the
// handler gives none.
class FakeHelperDaemon : public QObject {
public:
    explicit FakeHelperDaemon(const QString& path) {
        m_server.listen(path);
        connect(&m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* client = m_server.nextPendingConnection()) {
                ++connections;
                m_clients.append(client);
                // Each client gets its own reader, kept alive by the lambda, so a frame split over
                // several `readyRead` signals is completed later and bytes of two clients never
                // mix.
                auto reader = std::make_shared<HelperFrameReader>();
                connect(client, &QLocalSocket::readyRead, client, [this, client, reader] {
                    reader->append(client->readAll());
                    // One read can bring several frames, so the loop runs until no complete one is
                    // left.
                    while (const auto payload = reader->next()) {
                        const HelperRequest request =
                            HelperRequest::fromJson(AwakeJSON::decodeObject(*payload));
                        requests.append(request);
                        // Set before the handler is asked, so a request left unanswered can still
                        // get its reply through `answerLate`.
                        m_lastClient = client;
                        if (const auto reply = handler(request)) {
                            client->write(HelperFrame::encode(AwakeJSON::encode(reply->toJson())));
                        }
                    }
                });
            }
        });
    }

    // Writes to whichever client sent the newest request, without matching the reply's id; does
    // nothing before the first request or once that socket is deleted.
    void answerLate(const HelperReply& reply) {
        if (m_lastClient) {
            m_lastClient->write(HelperFrame::encode(AwakeJSON::encode(reply.toJson())));
        }
    }

    void dropClients() {
        // The list is emptied before any socket is aborted, so code that runs on the disconnect
        // finds no stale pointers in it. Deletion waits for the event loop.
        for (QLocalSocket* client : std::exchange(m_clients, {})) {
            client->abort();
            client->deleteLater();
        }
    }

    std::function<std::optional<HelperReply>(const HelperRequest&)> handler =
        [](const HelperRequest& request) {
            // The default reply echoes the request's id and carries the idle status as JSON text.
            return HelperReply{request.id, QString::fromUtf8(AwakeJSON::encode(idleStatus())), std::nullopt};
        };
    QList<HelperRequest> requests;
    int connections = 0;

    static AwakeHelperStatus idleStatus() { return AwakeHelperStatus(1, QStringLiteral("1.0.0"), false); }

private:
    QLocalServer m_server;
    QList<QLocalSocket*> m_clients;
    QPointer<QLocalSocket> m_lastClient;
};

} // namespace tolm::testing
