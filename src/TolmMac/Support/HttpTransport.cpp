/*
 * Runs HTTP requests on Qt's network manager and turns its signals into state that coroutines can
 * wait for. `HttpTransport::open` creates an exchange, registers it in `m_open` and waits until
 * the head is there, then wraps the exchange in an `HttpStream`; `send` is `open` followed by
 * `readAll`. The exchange's handlers store head, body bytes and failure, then wake the waiting
 * reader through the event loop, and the reader checks that state again before it waits once more.
 * An exchange ends once, in `fail` or in `onFinished`, and whichever comes first decides the
 * outcome. The transport's destructor ends the exchanges still registered, while their streams may
 * live on.
 */
#include "TolmMac/Support/HttpTransport.h"

#include "TolmCore/StreamLineReader.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <coroutine>
#include <unordered_set>

namespace tolm {

namespace {

// Keeps nothing and sends nothing, whatever a server sets.
class RefusingCookieJar final : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

// QUrl stores its scheme in lower case, so an exact comparison is enough.
bool isHttpScheme(const QUrl& url) {
    return url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
}

} // namespace

// A header that is present but empty comes back as an empty value, which differs from the nothing
// returned for an absent one.
std::optional<QByteArray> httpHeader(const HttpHeaders& headers, const QByteArray& name) {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

// A match keeps its place and the spelling of its name and changes in value alone; without a match
// the header goes to the end of the list.
void HttpRequest::setHeader(const QByteArray& name, const QByteArray& value) {
    for (auto& [key, existing] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            existing = value;
            return;
        }
    }
    headers.append({name, value});
}

namespace {

// Without a default label a compiler can warn when a new kind has no phrase; the last return
// covers a value outside the enum.
QString describe(HttpTransportError::Kind kind) {
    switch (kind) {
    case HttpTransportError::Kind::connection:
        return QStringLiteral("no connection");
    case HttpTransportError::Kind::timedOut:
        return QStringLiteral("timed out");
    case HttpTransportError::Kind::tooLarge:
        return QStringLiteral("reply too large");
    case HttpTransportError::Kind::redirectRefused:
        return QStringLiteral("redirect refused");
    case HttpTransportError::Kind::cancelled:
        return QStringLiteral("cancelled");
    }
    return QStringLiteral("transport failure");
}

} // namespace

HttpTransportError::HttpTransportError(Kind kind)
    : TransportError(describe(kind))
    , m_kind(kind) {}

// One request in flight: the reply, its timers and what has arrived so far. A reader suspends on
// `changed()` and is resumed from the event loop after the next event.
class HttpExchange {
public:
    // `request` is moved into `m_request`, so the later initialisers and the body read the member.
    // `m_request` must stay declared before `m_body`, which takes its line limit from it.
    HttpExchange(QNetworkAccessManager& manager, TimerFactory& timers, HttpRequest request,
                 std::unordered_set<HttpExchange*>& open)
        : m_open(&open)
        , m_timers(timers)
        , m_request(std::move(request))
        , m_context(std::make_unique<QObject>())
        , m_body(m_request.maxLineBytes) {
        QNetworkRequest network(m_request.url);
        for (const auto& [name, value] : m_request.headers) {
            network.setRawHeader(name, value);
        }
        // Under the manual policy Qt hands a 3xx reply back as it is. Under the user-verified one
        // it pauses at each redirect until `onRedirect` emits `redirectAllowed`.
        network.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             m_request.redirects == HttpRequest::Redirects::none
                                 ? QNetworkRequest::ManualRedirectPolicy
                                 : QNetworkRequest::UserVerifiedRedirectPolicy);
        network.setMaximumRedirectsAllowed(5);
        network.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        network.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        network.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        network.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        // Zero switches Qt's own transfer time-out off; the idle and total timers below do that
        // work and report `timedOut`.
        network.setTransferTimeout(0);

        // Qt's manager also serves schemes such as file, so others are turned away before it sees
        // them. The exchange is then born finished, without reply or timers, and `open` throws
        // without suspending.
        if (!isHttpScheme(m_request.url)) {
            m_failure = HttpTransportError::Kind::connection;
            m_finished = true;
            return;
        }
        if (m_request.body.isEmpty() && m_request.method == "GET") {
            m_reply = manager.get(network);
        } else {
            m_reply = manager.sendCustomRequest(network, m_request.method, m_request.body);
        }

        // All connections use `m_context` as their receiver, so destroying that one object cuts
        // every handler that captures `this`.
        QObject::connect(m_reply, &QNetworkReply::metaDataChanged, m_context.get(), [this] { onHead(); });
        QObject::connect(m_reply, &QNetworkReply::readyRead, m_context.get(), [this] { onData(); });
        QObject::connect(m_reply, &QNetworkReply::uploadProgress, m_context.get(), [this] { touch(); });
        QObject::connect(m_reply, &QNetworkReply::redirected, m_context.get(),
                         [this](const QUrl& target) { onRedirect(target); });
        QObject::connect(m_reply, &QNetworkReply::finished, m_context.get(), [this] { onFinished(); });

        // Armed once and never restarted, so steady traffic can't extend it; `touch` restarts the
        // idle timer alone.
        m_total = m_timers.singleShot(m_request.totalTimeoutMilliseconds,
                                      [this] { fail(HttpTransportError::Kind::timedOut); });
        touch();
    }

    // The order matters: `abort` can emit `finished` at once, so the timers and the context go
    // first and no handler runs on a half-destroyed exchange. The reply is deleted here because
    // the manager doesn't delete replies by itself.
    ~HttpExchange() {
        if (m_open) {
            m_open->erase(this);
        }
        m_idle.reset();
        m_total.reset();
        m_context.reset();
        if (m_reply) {
            m_reply->abort();
            m_reply->deleteLater();
        }
    }

    // Suspends unconditionally, so a reader must look at the state before it waits: an event that
    // has already passed doesn't wake it. There is one slot for a waiting reader, hence one read
    // at a time per exchange.
    struct ChangeAwaiter {
        HttpExchange& exchange;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { exchange.m_waiter = handle; }
        void await_resume() const noexcept {}
    };
    ChangeAwaiter changed() { return ChangeAwaiter{*this}; }

    bool headArrived() const { return m_headArrived; }
    bool finished() const { return m_finished; }
    const std::optional<HttpTransportError::Kind>& failure() const { return m_failure; }
    int status() const { return m_status; }
    const HttpHeaders& headers() const { return m_headers; }
    StreamLineReader& body() { return m_body; }
    const HttpRequest& request() const { return m_request; }

    // The first ending wins: after `m_finished` is set, later calls change nothing, so a cancel
    // after a complete reply leaves its body readable. The flag is set before `abort`, because the
    // `finished` signal that this can emit must find the exchange ended and not overwrite the
    // failure.
    void fail(HttpTransportError::Kind kind) {
        if (m_finished) {
            return;
        }
        if (!m_failure) {
            m_failure = kind;
        }
        m_finished = true;
        m_idle.reset();
        m_total.reset();
        if (m_reply) {
            m_reply->abort();
        }
        notify();
    }

    // The transport is going away: the request fails as cancelled and a waiting reader resumes now, since no
    // event loop may run for it later.
    void abandon() {
        // The set is about to go, so the exchange, which a stream may still own, must not erase
        // itself from it later. The reply belongs to the manager and goes with it. Resuming comes
        // last, since the reader may destroy this exchange.
        m_open = nullptr;
        fail(HttpTransportError::Kind::cancelled);
        m_reply = nullptr;
        if (auto handle = std::exchange(m_waiter, {})) {
            handle.resume();
        }
    }

private:
    // Resuming through the queue keeps the reader, which may destroy the exchange, from running
    // inside a Qt signal or a timer callback. Several events before the queued call runs lead to
    // one resume.
    void notify() {
        if (!m_waiter || m_resumeQueued) {
            return;
        }
        m_resumeQueued = true;
        QMetaObject::invokeMethod(
            m_context.get(),
            [this] {
                // Both the flag and the handle are cleared before the resume, because the reader
                // may wait again, or end the exchange, before `resume` returns.
                m_resumeQueued = false;
                if (auto handle = std::exchange(m_waiter, {})) {
                    handle.resume();
                }
            },
            Qt::QueuedConnection);
    }

    // Replacing the timer starts the idle countdown afresh. A finished exchange gets no new timer,
    // so nothing fires after the end.
    void touch() {
        if (m_finished) {
            return;
        }
        m_idle = m_timers.singleShot(m_request.idleTimeoutMilliseconds,
                                     [this] { fail(HttpTransportError::Kind::timedOut); });
    }

    // False as long as Qt knows no status code. It can run several times for one reply, so the
    // header list is emptied first and doesn't collect duplicates.
    bool readHead() {
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) {
            return false;
        }
        m_status = status.toInt();
        m_headers.clear();
        for (const auto& pair : m_reply->rawHeaderPairs()) {
            m_headers.append({pair.first, pair.second});
        }
        return true;
    }

    void onHead() {
        touch();
        if (m_finished || m_headArrived || !readHead()) {
            return;
        }
        // The head of a redirect that will be followed is not the reply the caller asked for, so
        // the reader stays asleep. A 302 with "Location" is passed over under `safe`; a 304
        // without one counts as the final head.
        const bool followed = m_request.redirects == HttpRequest::Redirects::safe && m_status >= 300 &&
                              m_status <= 399 && httpHeader(m_headers, "Location");
        if (followed) {
            return;
        }
        m_headArrived = true;
        // Fails before the body is buffered: with the default cap of 1,048,576 bytes an announced
        // 2,000,000 is refused, while exactly 1,048,576 passes. Without an announced length, the
        // count in `onData` is what enforces the cap.
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > m_request.maxResponseBytes) {
            fail(HttpTransportError::Kind::tooLarge);
            return;
        }
        notify();
    }

    void onData() {
        touch();
        if (m_finished) {
            return;
        }
        // Takes the head from here if `onHead` has not recorded it, so that `open` can return.
        if (!m_headArrived && readHead()) {
            m_headArrived = true;
        }
        const QByteArray chunk = m_reply->readAll();
        // Counts all bytes received, not those still buffered, since lines already handed out have
        // left the buffer. The check precedes the append: 1,000,000 bytes plus a chunk of 60,000
        // exceeds the default cap, and that chunk is not stored.
        m_received += chunk.size();
        if (m_received > m_request.maxResponseBytes) {
            fail(HttpTransportError::Kind::tooLarge);
            return;
        }
        m_body.append(chunk);
        notify();
    }

    // Each hop is judged against the URL of the request, not against the previous hop. With a
    // credential header the origin must stay the same, so even http to https on one host is
    // refused; without one that step is allowed, but https to http is not.
    void onRedirect(const QUrl& target) {
        const QUrl& origin = m_request.url;
        const bool keepsOrigin = HttpTransport::sameOrigin(origin, target);
        const bool downgrades =
            origin.scheme() == QLatin1String("https") && target.scheme() != QLatin1String("https");
        const bool allowed =
            isHttpScheme(target) &&
            (keepsOrigin || (!HttpTransport::carriesCredentials(m_request.headers) && !downgrades));
        if (!allowed) {
            fail(HttpTransportError::Kind::redirectRefused);
            return;
        }
        touch();
        // Qt waits for this signal before it follows the redirect; without it the request would
        // stand still until a timer ends it.
        Q_EMIT m_reply->redirectAllowed();
    }

    void onFinished() {
        // Reached when `fail` aborted the reply: the failure is already set and the reader just
        // needs waking.
        if (m_finished) {
            notify();
            return;
        }
        m_finished = true;
        m_idle.reset();
        m_total.reset();
        if (readHead()) {
            m_headArrived = true;
            // Takes what arrived since the last `readyRead`. The bytes are kept even if the
            // transfer failed, so `readLine` can still hand out complete lines before it throws.
            const QByteArray rest = m_reply->readAll();
            m_received += rest.size();
            if (m_received > m_request.maxResponseBytes) {
                m_failure = HttpTransportError::Kind::tooLarge;
            } else {
                m_body.append(rest);
                // A body that broke off is no reply, even though its head arrived.
                m_failure = transferFailure(m_reply->error());
                if (!m_failure && endedEarly()) {
                    m_failure = HttpTransportError::Kind::connection;
                }
            }
        } else {
            // Without a status code there was no HTTP reply, so this is a failure even when Qt
            // reports no error.
            m_failure = transferFailure(m_reply->error()).value_or(HttpTransportError::Kind::connection);
        }
        notify();
    }

    // Fewer bytes than the head announced (bodies that were not decompressed on the way).
    bool endedEarly() const {
        // With 1000 bytes announced and 600 received this is true. Encoded bodies are left out
        // because Qt may unpack them, so the counts don't compare; HEAD, 204 and 304 replies may
        // announce a length without sending a body.
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        const bool encoded = httpHeader(m_headers, "Content-Encoding").value_or("identity") != "identity";
        return length.isValid() && !encoded && m_request.method != "HEAD" && m_status != 204 &&
               m_status != 304 && m_received < length.toLongLong();
    }

    // The failure of the transfer itself; errors that only restate the HTTP status are none.
    static std::optional<HttpTransportError::Kind> transferFailure(QNetworkReply::NetworkError error) {
        // Qt numbers its network and proxy errors below `ContentAccessDenied` and those for HTTP
        // statuses from there on. A host that is not found thus becomes `connection`, while a 404
        // yields nothing and reaches the caller as a status. The redirect errors lie below that
        // bound and `ProtocolFailure` above it, so they are named separately.
        switch (error) {
        case QNetworkReply::NoError:
        case QNetworkReply::TooManyRedirectsError:
        case QNetworkReply::InsecureRedirectError:
            return std::nullopt;
        case QNetworkReply::OperationCanceledError:
            return HttpTransportError::Kind::cancelled;
        case QNetworkReply::TimeoutError:
            return HttpTransportError::Kind::timedOut;
        default:
            break;
        }
        const bool network = error < QNetworkReply::ContentAccessDenied;
        return network || error == QNetworkReply::ProtocolFailure
                   ? std::optional(HttpTransportError::Kind::connection)
                   : std::nullopt;
    }

    // Null once the transport has abandoned the exchange.
    std::unordered_set<HttpExchange*>* m_open;
    TimerFactory& m_timers;
    HttpRequest m_request;
    std::unique_ptr<QObject> m_context;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<Timer> m_idle;
    std::unique_ptr<Timer> m_total;
    std::coroutine_handle<> m_waiter;
    bool m_resumeQueued = false;
    bool m_headArrived = false;
    bool m_finished = false;
    std::optional<HttpTransportError::Kind> m_failure;
    int m_status = 0;
    HttpHeaders m_headers;
    StreamLineReader m_body;
    qint64 m_received = 0;
};

HttpStream::HttpStream(std::unique_ptr<HttpExchange> exchange)
    : m_exchange(std::move(exchange)) {}

// Defined here, where `HttpExchange` is complete, as the `unique_ptr` needs. Destroying the stream
// aborts a transfer still running.
HttpStream::~HttpStream() = default;

int HttpStream::status() const {
    return m_exchange->status();
}

const HttpHeaders& HttpStream::headers() const {
    return m_exchange->headers();
}

QCoro::Task<std::optional<QByteArray>> HttpStream::readLine() {
    // Buffered lines come before any failure or end, and it waits when there is nothing else to
    // report. A finished body "a\nb" gives "a", then "b", then nothing. The stream must outlive
    // the read, which keeps a reference to its exchange.
    HttpExchange& exchange = *m_exchange;
    for (;;) {
        StreamLineReader& body = exchange.body();
        QByteArray line;
        switch (body.next(line)) {
        case StreamLineReader::Next::line:
            co_return line;
        case StreamLineReader::Next::tooLong:
            // On a finished exchange `fail` does nothing, so the error is thrown here and not left
            // to the check below.
            exchange.fail(HttpTransportError::Kind::tooLarge);
            throw HttpTransportError(HttpTransportError::Kind::tooLarge);
        case StreamLineReader::Next::incomplete:
            break;
        }
        if (exchange.failure()) {
            throw HttpTransportError(*exchange.failure());
        }
        if (exchange.finished()) {
            if (body.isEmpty()) {
                co_return std::nullopt;
            }
            co_return body.takeRest();
        }
        co_await exchange.changed();
    }
}

// Waits for the whole transfer, so a failure throws and no partial body is returned. Lines already
// taken by `readLine` are not part of the result.
QCoro::Task<QByteArray> HttpStream::readAll() {
    HttpExchange& exchange = *m_exchange;
    while (!exchange.finished()) {
        co_await exchange.changed();
    }
    if (exchange.failure()) {
        throw HttpTransportError(*exchange.failure());
    }
    co_return exchange.body().takeRest();
}

void HttpStream::cancel() {
    m_exchange->fail(HttpTransportError::Kind::cancelled);
}

HttpTransport::HttpTransport(TimerFactory& timers, QObject* parent)
    : QObject(parent)
    , m_timers(timers)
    , m_manager(new QNetworkAccessManager(this)) {
    // A second barrier beside the manual cookie attributes that each request sets.
    m_manager->setCookieJar(new RefusingCookieJar(m_manager));
    m_manager->setCache(nullptr);
    m_manager->setAutoDeleteReplies(false);
    // Keeps Qt from rewriting http URLs to https by a remembered host policy, so a request goes
    // out with the scheme it was given.
    m_manager->setStrictTransportSecurityEnabled(false);
}

// Each exchange leaves the set before it is abandoned, and the loop starts again from `begin()`: a
// resumed reader may destroy other exchanges, which erase themselves and would invalidate a kept
// iterator.
HttpTransport::~HttpTransport() {
    while (!m_open.empty()) {
        HttpExchange* exchange = *m_open.begin();
        m_open.erase(m_open.begin());
        exchange->abandon();
    }
}

QCoro::Task<std::unique_ptr<HttpStream>> HttpTransport::open(HttpRequest request,
                                                             std::stop_token cancellation) {
    auto exchange = std::make_unique<HttpExchange>(*m_manager, m_timers, std::move(request), m_open);
    // The exchange's destructor takes the pointer out again, also when this coroutine throws or is
    // destroyed while it waits.
    m_open.insert(exchange.get());
    {
        HttpExchange* waiting = exchange.get();
        // A stop already requested runs the callback right here, so the loop below doesn't wait.
        // The callback calls `fail` on the thread that requests the stop, which must therefore be
        // the transport's. It ends with this block, before the exchange moves into the stream.
        std::stop_callback stop(cancellation,
                                [waiting] { waiting->fail(HttpTransportError::Kind::cancelled); });
        while (!exchange->headArrived() && !exchange->finished()) {
            co_await exchange->changed();
        }
    }
    if (exchange->failure()) {
        throw HttpTransportError(*exchange->failure());
    }
    co_return std::make_unique<HttpStream>(std::move(exchange));
}

QCoro::Task<HttpResponse> HttpTransport::send(HttpRequest request, std::stop_token cancellation) {
    auto stream = co_await open(std::move(request), cancellation);
    HttpResponse response;
    response.status = stream->status();
    response.headers = stream->headers();
    HttpStream* reading = stream.get();
    // Covers the body, as the callback in `open` ended with the head; a stop requested in between
    // fires at once. Declared after `stream`, it is gone before the pointer it holds becomes
    // invalid.
    const std::stop_callback stop(cancellation, [reading] { reading->cancel(); });
    response.body = co_await stream->readAll();
    co_return response;
}

// The mere presence of a name counts, even with an empty value. A credential sent under another
// header has to be added to this list for the redirect rule to see it.
bool HttpTransport::carriesCredentials(const HttpHeaders& headers) {
    static const QByteArray names[] = {"Authorization", "apikey", "Cookie", "Proxy-Authorization"};
    for (const auto& name : names) {
        if (httpHeader(headers, name)) {
            return true;
        }
    }
    return false;
}

// A missing port counts as the scheme's default, so https without a port and https on 443 are one
// origin, while http and https on the same host are two.
bool HttpTransport::sameOrigin(const QUrl& left, const QUrl& right) {
    const auto port = [](const QUrl& url) {
        return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    };
    return left.scheme() == right.scheme() && left.host().compare(right.host(), Qt::CaseInsensitive) == 0 &&
           port(left) == port(right);
}

} // namespace tolm
