#pragma once

#include "TolmCore/TimerFactory.h"
#include "TolmCore/TransportError.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stop_token>
#include <unordered_set>
#include <utility>

class QNetworkAccessManager;

namespace tolm {

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

// The header value of the first header of that name (compared without case), or nothing.
std::optional<QByteArray> httpHeader(const HttpHeaders& headers, const QByteArray& name);

struct HttpRequest {
    enum class Redirects {
        // A redirect reply is handed back as it is; the caller reads its "Location".
        none,
        // Followed only when it keeps the origin, or when the request carries no credential and does not
        // step down from https; any other redirect fails the request with `redirectRefused`.
        safe,
    };

    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    QByteArray body;
    // Fails the request when no byte has moved for this long (the request time-out).
    qint64 idleTimeoutMilliseconds = 60'000;
    // Fails the request when it has not finished within this time (the resource time-out).
    qint64 totalTimeoutMilliseconds = 60'000;
    // Bytes of the reply body; checked against the announced length and while receiving.
    qint64 maxResponseBytes = 1 << 20;
    // Longest line `HttpStream::readLine` hands out, without its line end.
    qint64 maxLineBytes = 1 << 20;
    Redirects redirects = Redirects::safe;

    void setHeader(const QByteArray& name, const QByteArray& value);
};

struct HttpResponse {
    int status = 0;
    HttpHeaders headers;
    QByteArray body;

    std::optional<QByteArray> header(const QByteArray& name) const { return httpHeader(headers, name); }
    bool isSuccess() const { return status >= 200 && status <= 299; }
};

// A request that produced no HTTP reply. It carries no sentence: each client says what it means for its user.
class HttpTransportError : public TransportError {
public:
    enum class Kind { connection, timedOut, tooLarge, redirectRefused, cancelled };

    explicit HttpTransportError(Kind kind);
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

class HttpExchange;

// A reply whose head has arrived and whose body is read as it comes in.
class HttpStream {
public:
    explicit HttpStream(std::unique_ptr<HttpExchange> exchange);
    ~HttpStream();
    HttpStream(const HttpStream&) = delete;
    HttpStream& operator=(const HttpStream&) = delete;

    int status() const;
    const HttpHeaders& headers() const;
    std::optional<QByteArray> header(const QByteArray& name) const { return httpHeader(headers(), name); }

    // The next line without its line end ("\n", "\r\n" or "\r"), as soon as it has arrived; nothing at the
    // end of the body. A last line without one is handed out too. Throws HttpTransportError, also for a
    // body that broke off, once the lines that arrived before were handed out.
    QCoro::Task<std::optional<QByteArray>> readLine();
    // The rest of the body. Throws HttpTransportError, also when the body broke off.
    QCoro::Task<QByteArray> readAll();
    // Stops the transfer; a waiting read fails with `cancelled`.
    void cancel();

private:
    std::unique_ptr<HttpExchange> m_exchange;
};

// The one gateway to HTTP for every client of the application: it keeps no cookie, caches nothing, enforces
// the time-outs and size caps of each request while it runs, and follows no redirect that could carry
// credentials to another origin. Used on the thread it was made on.
class HttpTransport : public QObject {
    Q_OBJECT

public:
    explicit HttpTransport(TimerFactory& timers, QObject* parent = nullptr);
    ~HttpTransport() override;

    // The whole reply, whatever its status. Throws HttpTransportError when there is no HTTP reply. A stop
    // aborts the transfer and fails with `cancelled`.
    QCoro::Task<HttpResponse> send(HttpRequest request, std::stop_token cancellation = {});
    // The reply as soon as its head has arrived; its body is read from the stream. A stop while waiting for
    // the head aborts the transfer and fails with `cancelled`.
    QCoro::Task<std::unique_ptr<HttpStream>> open(HttpRequest request, std::stop_token cancellation = {});

    // The headers that make a request carry credentials, for the redirect rule.
    static bool carriesCredentials(const HttpHeaders& headers);
    static bool sameOrigin(const QUrl& left, const QUrl& right);

private:
    TimerFactory& m_timers;
    QNetworkAccessManager* m_manager;
    // Requests in flight; the ones still open when the transport goes are ended as cancelled.
    std::unordered_set<HttpExchange*> m_open;
};

} // namespace tolm
