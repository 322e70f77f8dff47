#pragma once

#include "TolmMac/Backend/ServiceClient.h"
#include "TolmMac/Chat/TolmChatServing.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <utility>

namespace tolm {

class HttpTransport;
struct HttpRequest;

// The chat service over HTTP: JSON pages under "v1/chat/" and the reply as server-sent events, sent
// through the service client. Keeps no state between requests.
class TolmChatClient final : public TolmChatServing {
public:
    using TokenSource = ServiceClient::TokenSource;
    using Query = ServiceClient::Query;

    static constexpr qint64 requestTimeoutMilliseconds = 25'000;
    static constexpr qint64 resourceTimeoutMilliseconds = 660'000;
    static constexpr qint64 maxReplyBytes = 32 * 1024 * 1024;
    // A page of history carries its messages' attachments inline, up to three of 2,000,000 bytes each.
    static constexpr qint64 maxHistoryBytes = 256 * 1024 * 1024;
    static constexpr qint64 maxStreamBytes = 256 * 1024 * 1024;

    TolmChatClient(HttpTransport& transport, QUrl baseURL, TokenSource token);

    QCoro::Task<TolmChatPage> threads(std::optional<QString> cursor, std::stop_token cancellation) override;
    QCoro::Task<TolmChatPage> searchThreads(QString query, std::optional<QString> cursor,
                                            std::stop_token cancellation) override;
    QCoro::Task<QList<TolmChatMessage>> messages(QString thread, std::optional<qint64> before,
                                                 std::stop_token cancellation) override;
    QCoro::Task<TolmComputerTaskSnapshot> taskActivity(TolmComputerTaskReference reference,
                                                       std::stop_token cancellation) override;
    QCoro::Task<> send(QString thread, TolmChatSend body, Receive receive,
                       std::stop_token cancellation) override;

    // "v1/chat/" + path under the base, with the query items percent-encoded ("+" included), in order.
    QUrl url(const QString& path, const Query& query) const;
    // Throws BackendError unless the status is 2xx; 403 has the chat's own sentence.
    static void check(int status, const QByteArray& body);
    // Throws UserFacingError unless the id is a UUID in its textual form.
    static void validate(const QString& id);

private:
    HttpRequest request(const QString& path, const Query& query = {}) const;
    // The "data" member of a successful JSON reply.
    QCoro::Task<QJsonValue> get(QString path, Query query, std::stop_token cancellation,
                                qint64 maxBytes = maxReplyBytes);
    QCoro::Task<> stream(QString thread, TolmChatSend body, Receive receive, std::stop_token cancellation);

    ServiceClient m_service;
};

} // namespace tolm
