/*
 * Talks to the service's chat endpoints in two ways. The reading calls go through get, which
 * collects a whole reply, checks it and hands its "data" value to a decoder. Sending goes through
 * stream, which reads the reply line by line and passes each accepted event to the receiver until
 * one says the reply is done. Both open their transfer through m_service, use its fail to
 * translate transport errors and check to judge the status, and tie the caller's stop token to the
 * transfer.
 */
#include "TolmMac/Chat/TolmChatClient.h"

#include "TolmCore/BackendErrorBody.h"
#include "TolmCore/DecodingError.h"
#include "TolmCore/Error.h"
#include "TolmCore/Text.h"
#include "TolmCore/UuidText.h"
#include "TolmMac/Backend/BackendClient.h"
#include "TolmMac/Backend/BackendError.h"
#include "TolmMac/Support/HttpTransport.h"
#include "TolmMac/Support/UserFacingError.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <memory>
#include <utility>

namespace tolm {

namespace {

const QByteArray byteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

void throwIfCancelled(const std::stop_token& cancellation) {
    if (cancellation.stop_requested()) {
        throw Cancelled();
    }
}

// Drops parameters and case, so "Text/Event-Stream; charset=utf-8" compares equal to
// "text/event-stream". A missing header gives an empty value, which matches no type.
QByteArray mediaType(const std::optional<QByteArray>& contentType) {
    if (!contentType) {
        return {};
    }
    QByteArray type = *contentType;
    const qsizetype parameters = type.indexOf(';');
    if (parameters >= 0) {
        type.truncate(parameters);
    }
    return type.trimmed().toLower();
}

// One page of the chat list, narrowed to `text` when searching and continuing after `cursor` when given.
TolmChatClient::Query pageQuery(const std::optional<QString>& text, const std::optional<QString>& cursor) {
    TolmChatClient::Query query{{QStringLiteral("limit"), QString::number(TolmChatClient::threadPageSize)}};
    if (text) {
        query.append({QStringLiteral("q"), *text});
    }
    if (cursor) {
        query.append({QStringLiteral("cursor"), *cursor});
    }
    return query;
}

} // namespace

// Only the timeout sentence is replaced; the one for an unreachable service keeps its default from
// Wording.
TolmChatClient::TolmChatClient(HttpTransport& transport, QUrl baseURL, TokenSource token)
    : m_service(
          transport, std::move(baseURL), std::move(token),
          {.timedOut = QStringLiteral("Tolm stopped responding. Refresh this chat before trying again.")}) {}

QUrl TolmChatClient::url(const QString& path, const Query& query) const {
    return m_service.url(QStringLiteral("chat/") + path, query);
}

// Returns for 200 to 299 and throws for any other status. A 403 has a fixed sentence here, but a
// code found in the body is still passed on. stream calls this with an empty body, as it has read
// none of the reply yet.
void TolmChatClient::check(int status, const QByteArray& body) {
    if (status >= 200 && status <= 299) {
        return;
    }
    const std::optional<BackendErrorBody> errorBody = BackendErrorBody::decode(body);
    const QString message = status == 403 ? QStringLiteral("This account cannot open this chat.")
                                          : BackendClient::message(status, errorBody);
    throw BackendError(status, errorBody ? errorBody->code : std::nullopt, message);
}

// Runs before an id is joined into a request path, so a malformed one is refused and nothing is
// sent.
void TolmChatClient::validate(const QString& id) {
    if (!UuidText::isValid(id)) {
        throw UserFacingError(QStringLiteral("This chat could not be opened."));
    }
}

// Leaves the method at the default of HttpRequest, which get relies on and stream replaces with
// POST.
HttpRequest TolmChatClient::request(const QString& path, const Query& query) const {
    HttpRequest request;
    request.url = url(path, query);
    request.idleTimeoutMilliseconds = requestTimeoutMilliseconds;
    request.totalTimeoutMilliseconds = resourceTimeoutMilliseconds;
    return request;
}

QCoro::Task<QJsonValue> TolmChatClient::get(QString path, Query query, std::stop_token cancellation,
                                            qint64 maxBytes) {
    HttpRequest request = this->request(path, query);
    request.maxResponseBytes = maxBytes;
    std::unique_ptr<HttpStream> reply = co_await m_service.open(std::move(request), cancellation);
    QByteArray body;
    try {
        // If a stop was already requested, the callback runs at once and cancels the transfer. It
        // lives inside the try block, so it is unregistered before reply, which it refers to, is
        // destroyed.
        std::stop_callback stop(cancellation, [&reply] { reply->cancel(); });
        body = co_await reply->readAll();
    } catch (const HttpTransportError& error) {
        m_service.fail(error, cancellation);
    }
    // A stop may arrive just as the body ends; this makes the call end as Cancelled instead of
    // going on to decode.
    throwIfCancelled(cancellation);
    // Comes before parsing, so an error reply is reported by its status and not as unreadable
    // data.
    check(reply->status(), body);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    // A reply of {} or [] is refused here, while {"data": null} passes and leaves the null to the
    // caller's decoder.
    if (parseError.error != QJsonParseError::NoError || !document.isObject() ||
        !document.object().contains(QStringLiteral("data"))) {
        throw DecodingError(QStringLiteral("The reply has no data."));
    }
    co_return document.object().value(QStringLiteral("data"));
}

QCoro::Task<TolmChatPage> TolmChatClient::threads(std::optional<QString> cursor,
                                                  std::stop_token cancellation) {
    co_return TolmChatPage::decode(
        co_await get(QStringLiteral("threads/page"), pageQuery(std::nullopt, cursor), cancellation),
        threadPageSize);
}

QCoro::Task<TolmChatPage> TolmChatClient::searchThreads(QString text, std::optional<QString> cursor,
                                                        std::stop_token cancellation) {
    // Uses the same endpoint as threads; the search text in the query is what narrows the list.
    co_return TolmChatPage::decode(
        co_await get(QStringLiteral("threads/page"), pageQuery(text, cursor), cancellation), threadPageSize);
}

QCoro::Task<QList<TolmChatMessage>> TolmChatClient::messages(QString thread, std::optional<qint64> before,
                                                             std::stop_token cancellation) {
    validate(thread);
    Query query{{QStringLiteral("newest"), QStringLiteral("true")},
                {QStringLiteral("limit"), QString::number(messagePageSize)}};
    // Without a sequence number the request asks for the newest messages; with 120,
    // "beforeSeq=120" is added to ask for an earlier page.
    if (before) {
        query.append({QStringLiteral("beforeSeq"), QString::number(*before)});
    }
    co_return TolmChatMessage::decodeList(
        co_await get(QStringLiteral("threads/") + thread + QStringLiteral("/messages"), query, cancellation,
                     maxHistoryBytes));
}

QCoro::Task<TolmComputerTaskSnapshot> TolmChatClient::taskActivity(TolmComputerTaskReference reference,
                                                                   std::stop_token cancellation) {
    validate(reference.taskId);
    const QJsonValue data = co_await get(
        QStringLiteral("computer-tasks/") + reference.taskId + QStringLiteral("/activity"), {}, cancellation);
    TolmComputerTaskSnapshot snapshot = TolmComputerTaskSnapshot::decode(data);
    // Checked against the reference that was asked for before the snapshot is handed out.
    snapshot.validate(reference);
    co_return snapshot;
}

QCoro::Task<> TolmChatClient::send(QString thread, TolmChatSend body, Receive receive,
                                   std::stop_token cancellation) {
    // Since this is a coroutine, a refused id reaches the caller when it awaits the task, not from
    // the call itself.
    validate(thread);
    co_await stream(std::move(thread), std::move(body), std::move(receive), std::move(cancellation));
}

QCoro::Task<> TolmChatClient::stream(QString thread, TolmChatSend body, Receive receive,
                                     std::stop_token cancellation) {
    HttpRequest request = this->request(QStringLiteral("threads/") + thread + QStringLiteral("/messages"));
    request.method = "POST";
    request.setHeader("Accept", "text/event-stream");
    request.setHeader("Content-Type", "application/json");
    request.body = body.encode();
    request.maxResponseBytes = maxStreamBytes;
    const std::unique_ptr<HttpStream> reply = co_await m_service.open(std::move(request), cancellation);
    // Every way out stops the transfer, so nothing more is read.
    struct CancelOnExit {
        HttpStream& stream;
        ~CancelOnExit() { stream.cancel(); }
    } cancelOnExit{*reply};
    std::stop_callback stop(cancellation, [&reply] { reply->cancel(); });
    // Catches a stop that came while the request was being opened.
    throwIfCancelled(cancellation);

    check(reply->status(), {});
    // Tested after the status, so a refused request keeps its own error and this sentence is left
    // for a successful status with the wrong content.
    if (mediaType(reply->header("Content-Type")) != "text/event-stream") {
        throw UserFacingError(QStringLiteral("Tolm returned an unreadable reply. Refresh this chat."));
    }

    bool firstLine = true;
    while (true) {
        throwIfCancelled(cancellation);
        std::optional<QByteArray> line;
        try {
            line = co_await reply->readLine();
        } catch (const HttpTransportError& error) {
            m_service.fail(error, cancellation);
        }
        // No line means that the body has ended, which is a normal finish only if a done event
        // returned earlier.
        if (!line) {
            break;
        }
        throwIfCancelled(cancellation);
        // An event stream may begin with a byte-order mark, which is not part of its first line.
        if (std::exchange(firstLine, false) && line->startsWith(byteOrderMark)) {
            line->remove(0, byteOrderMark.size());
        }
        const std::optional<TolmChatEvent> event = TolmChatEvent::decodeLine(QByteArrayView(*line));
        // A line that yields no event is skipped and does not end the reply.
        if (!event) {
            continue;
        }
        // Refused before the receiver sees the event, so an edit reply is never partly delivered.
        if (event->type == TolmChatEventType::start && event->lane == QStringLiteral("edit")) {
            throw UserFacingError(QStringLiteral("Open this reply in the Tolm phone app."));
        }
        if (event->type == TolmChatEventType::error) {
            // A blank message would leave the user with an empty error.
            const bool worded =
                event->message && !Text::trimmedWhitespaceAndNewlines(*event->message).isEmpty();
            throw UserFacingError(worded ? *event->message
                                         : QStringLiteral("Tolm could not finish this reply."));
        }
        // The next line is read only after the receiver has finished, which keeps events in order
        // and one at a time. An exception from the receiver ends the reply and cancels the
        // transfer.
        co_await receive(*event);
        // The receiver has already been given the done event; anything after it is left unread.
        if (event->type == TolmChatEventType::done) {
            co_return;
        }
    }
    // A stop can also end the lines early, so it is told apart from a reply that broke off before
    // its done event.
    throwIfCancelled(cancellation);
    throw UserFacingError(
        QStringLiteral("The reply was interrupted. Refresh this chat before sending again."));
}

} // namespace tolm
