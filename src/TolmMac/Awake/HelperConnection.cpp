/*
 * Turns each helper call into a framed JSON request on a shared local socket and suspends the
 * caller until it is resolved. statusCall() checks the registration state, reuses or opens a Link,
 * arms a time-out and awaits a Call. The Link holds frames back until the peer's user id is
 * checked, then matches replies to calls by id. A Link that ends detaches itself from the
 * connection before failing its pending calls, so a caller that tries again opens a new one.
 * Resuming a caller can run arbitrary code, which is why state is settled before each resume.
 */
#include "TolmMac/Awake/HelperConnection.h"

#include "TolmAwakeShared/AwakeCodingError.h"
#include "TolmAwakeShared/AwakeJSON.h"
#include "TolmAwakeShared/HelperFrame.h"
#include "TolmAwakeShared/HelperMessage.h"
#include "TolmCore/Error.h"
#include "TolmCore/TimerFactory.h"
#include "TolmMac/Awake/HelperRegistry.h"
#include "TolmMac/Support/Log.h"
#include "TolmMac/Support/UserFacingError.h"

#include <QJsonDocument>
#include <QLocalSocket>
#include <QPointer>

#include <coroutine>
#include <map>
#include <sys/socket.h>
#include <sys/types.h>

namespace tolm {

// One call in flight: resolved exactly once, by its reply, by its connection's failure or by its time-out.
// The time-out timer belongs to the call and holds it until it is resolved.
struct HelperConnection::Call {
    // A message marks a refusal and takes precedence over data when statusCall() reads the reply.
    struct Reply {
        std::optional<QString> data;
        std::optional<QString> message;
    };

    std::optional<Reply> reply;
    bool failed = false;
    std::coroutine_handle<> waiter;
    std::unique_ptr<Timer> timeout;

    bool resolved() const { return reply || failed; }

    // The first outcome wins: a reply that comes after the time-out leaves the call failed.
    void succeed(Reply value) {
        if (resolved()) {
            return;
        }
        reply = std::move(value);
        finish();
    }

    void fail(const QString& description) {
        qCCritical(Log::awake(), "helper connection failed: %s", qUtf8Printable(description));
        if (resolved()) {
            return;
        }
        failed = true;
        finish();
    }

private:
    void finish() {
        // Dropping the timer breaks the hold it has on this call.
        auto timer = std::move(timeout);
        // The handle is cleared before resuming, so the waiter cannot be resumed twice. It is
        // empty when the call resolves before anyone awaits it.
        if (const auto handle = std::exchange(waiter, {})) {
            handle.resume();
        }
    }
};

struct HelperConnection::CallAwaiter {
    std::shared_ptr<Call> call;
    // A call can fail inside send(), before it is awaited. Suspending then would wait forever,
    // since finish() has already run.
    bool await_ready() const noexcept { return call->resolved(); }
    void await_suspend(std::coroutine_handle<> handle) { call->waiter = handle; }
    void await_resume() const noexcept {}
};

// One connection to the daemon's socket. Requests wait until the peer has been checked.
class HelperConnection::Link final : public QObject {
public:
    Link(QString path, QSet<qint64> trustedUsers, QObject* parent)
        : QObject(parent)
        , m_trusted(std::move(trustedUsers)) {
        connect(&m_socket, &QLocalSocket::connected, this, [this] { verifyPeer(); });
        connect(&m_socket, &QLocalSocket::readyRead, this, [this] { readReplies(); });
        connect(&m_socket, &QLocalSocket::errorOccurred, this, [this] { end(m_socket.errorString()); });
        connect(&m_socket, &QLocalSocket::disconnected, this,
                [this] { end(QStringLiteral("The helper closed the connection.")); });
        m_path = std::move(path);
    }

    std::function<void(Link*)> onEnded;

    // May end the link at once, when nothing listens at the path.
    void open() { m_socket.connectToServer(m_path, QIODevice::ReadWrite); }

    void send(qint64 id, const std::shared_ptr<Call>& call, const QByteArray& frame) {
        // Reached when connecting failed inside open(): the link has ended but still exists,
        // because its deletion is deferred. Failing here spares the caller the full time-out.
        if (m_ended) {
            call->fail(m_endDescription);
            return;
        }
        // Registered before the write so that the reply finds its call.
        m_pending.emplace(id, call);
        if (m_verified) {
            m_socket.write(frame);
        } else {
            m_queued.append(frame);
        }
    }

    // The call gave up waiting; a late reply finds nothing.
    void forget(qint64 id) { m_pending.erase(id); }

private:
    void verifyPeer() {
        const auto user = HelperConnection::peerUser(static_cast<int>(m_socket.socketDescriptor()));
        if (!user) {
            end(QStringLiteral("The helper's user could not be checked."));
            return;
        }
        if (!m_trusted.contains(*user)) {
            end(QStringLiteral("The helper runs as user %1, which is not trusted.").arg(*user));
            return;
        }
        // From here send() writes directly; the frames queued so far go out first, in the order
        // they were sent.
        m_verified = true;
        for (const QByteArray& frame : std::exchange(m_queued, {})) {
            m_socket.write(frame);
        }
    }

    void readReplies() {
        if (!m_verified || m_ended) {
            return;
        }
        m_reader.append(m_socket.readAll());
        // Replies are collected first and delivered after parsing, because a resumed caller may
        // change m_pending or end this link in the middle of the loop.
        std::vector<std::pair<std::shared_ptr<Call>, Call::Reply>> answered;
        try {
            while (const auto payload = m_reader.next()) {
                const HelperReply reply = HelperReply::fromJson(AwakeJSON::decodeObject(*payload));
                const auto found = m_pending.find(reply.id);
                if (found != m_pending.end()) {
                    answered.emplace_back(found->second, Call::Reply{reply.data, reply.message});
                    // Taking the call out of m_pending keeps end() from failing it. With replies 1
                    // and 2 readable and the next one malformed, calls 1 and 2 still succeed while
                    // a pending call 3 fails.
                    m_pending.erase(found);
                }
            }
        } catch (const AwakeCodingError& error) {
            end(QStringLiteral("The helper sent a reply that could not be read: %1")
                    .arg(error.description()));
        }
        if (m_reader.failed()) {
            end(QStringLiteral("The helper sent a frame that could not be read."));
        }
        // Resumed callers may start new calls or drop this link; nothing here is touched after this.
        for (auto& [call, reply] : answered) {
            call->succeed(std::move(reply));
        }
    }

    void end(const QString& description) {
        if (m_ended) {
            return;
        }
        // Set before abort(), which can emit disconnected and lead back into this function.
        m_ended = true;
        m_endDescription = description;
        // Moved to a local map because the callers resumed below call forget(), which erases from
        // m_pending while this loop runs.
        auto pending = std::exchange(m_pending, {});
        m_socket.abort();
        if (onEnded) {
            // Must precede the failures below: a resumed caller that calls again would otherwise
            // be given this ended link.
            onEnded(this);
        }
        // Deferred because this function runs inside the socket's own signals and its callers
        // still use the link afterwards.
        deleteLater();
        for (auto& [id, call] : pending) {
            call->fail(description);
        }
    }

    QLocalSocket m_socket;
    QString m_path;
    QSet<qint64> m_trusted;
    QString m_endDescription;
    HelperFrameReader m_reader;
    std::map<qint64, std::shared_ptr<Call>> m_pending;
    QList<QByteArray> m_queued;
    bool m_verified = false;
    bool m_ended = false;
};

HelperConnection::HelperConnection(HelperRegistry& registry, TimerFactory& timers, QObject* parent)
    : HelperConnection(registry, timers, Options{}, parent) {}

HelperConnection::HelperConnection(HelperRegistry& registry, TimerFactory& timers, Options options,
                                   QObject* parent)
    : QObject(parent)
    , m_registry(registry)
    , m_timers(timers)
    , m_options(std::move(options)) {}

HelperConnection::~HelperConnection() = default;

std::optional<qint64> HelperConnection::peerUser(int socketDescriptor) {
    if (socketDescriptor < 0) {
        return std::nullopt;
    }
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    // The kernel supplies the peer's credentials, so the answer does not depend on anything the
    // peer sends. A result of unexpected size counts as no answer.
    if (getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof(credentials)) {
        return std::nullopt;
    }
    return static_cast<qint64>(credentials.uid);
}

HelperState HelperConnection::state() {
    // Checked before the status, so a copy that is not installed reads as unavailable even when
    // the helper is enabled.
    if (!m_registry.runsFromInstalledCopy()) {
        return HelperState::unavailable(HelperState::notInstalledMessage);
    }
    switch (m_registry.status()) {
    case static_cast<int>(HelperRegistry::Status::enabled):
        return HelperState::enabled();
    case static_cast<int>(HelperRegistry::Status::requiresApproval):
        return HelperState::requiresApproval();
    case static_cast<int>(HelperRegistry::Status::notFound):
        return HelperState::unavailable(HelperState::missingHelperMessage);
    default:
        return HelperState::notRegistered();
    }
}

QCoro::Task<HelperState> HelperConnection::refreshedState() {
    QPointer<HelperConnection> self(this);
    co_await m_registry.refresh();
    // This object may be destroyed during the wait, and state() would then use a dead registry
    // reference.
    co_return self ? state() : HelperState::notRegistered();
}

// Kept out of the coroutine: this compiler cannot build the log macros inside one.
static void logRegistrationFailure(const QString& reason) {
    qCCritical(Log::awake(), "helper registration failed: %s", qUtf8Printable(reason));
}

QCoro::Task<HelperState> HelperConnection::registerHelper() {
    QPointer<HelperConnection> self(this);
    std::optional<QString> failure;
    try {
        co_await m_registry.registerService();
    } catch (const Error& error) {
        // Kept rather than thrown at once, because the state read afterwards decides. If
        // registration throws but the status then reads enabled or awaiting approval, that state
        // is returned and the error is dropped.
        failure = error.message();
    }
    if (!self) {
        co_return HelperState::notRegistered();
    }
    const HelperState after = state();
    if (failure && after.kind() != HelperState::Kind::requiresApproval &&
        after.kind() != HelperState::Kind::enabled) {
        logRegistrationFailure(*failure);
        throw UserFacingError(registrationFailedMessage);
    }
    co_return after;
}

void HelperConnection::openApprovalSettings() {
    m_registry.openApprovalSettings();
}

QCoro::Task<AwakeHelperStatus> HelperConnection::status() {
    return statusCall(HelperCalls::rawValue(HelperCall::status), std::nullopt);
}

QCoro::Task<AwakeHelperStatus> HelperConnection::hold(AwakeHoldRequest request) {
    return statusCall(HelperCalls::rawValue(HelperCall::hold), QString::fromUtf8(AwakeJSON::encode(request)));
}

QCoro::Task<AwakeHelperStatus> HelperConnection::release(QUuid holdId) {
    return statusCall(HelperCalls::rawValue(HelperCall::release), AwakeJSON::uuidText(holdId));
}

HelperConnection::Link* HelperConnection::makeConnection() {
    auto* link = new Link(m_options.socketPath, m_options.trustedUsers, this);
    QPointer<HelperConnection> self(this);
    link->onEnded = [self](Link* ended) {
        if (self) {
            self->linkEnded(ended);
        }
    };
    // Stored before open(), which may end the link at once; linkEnded() then finds it and clears
    // m_link. In the opposite order an ended link would stay stored and fail later calls.
    m_link = link;
    link->open();
    return link;
}

void HelperConnection::linkEnded(Link* link) {
    // Only the connection that ended is dropped, never a newer one.
    if (m_link == link) {
        m_link = nullptr;
    }
}

QCoro::Task<AwakeHelperStatus> HelperConnection::statusCall(QString callName,
                                                            std::optional<QString> argument) {
    // Checked on each call, so a helper that is not enabled is refused without opening a socket.
    if (state().kind() != HelperState::Kind::enabled) {
        throw UserFacingError(notEnabledMessage);
    }
    Link* link = m_link ? m_link : makeConnection();
    // Ids are never reused, even across links: the first call sends id 1, the next id 2, so a late
    // reply cannot match a newer call.
    const qint64 id = m_nextId++;
    QJsonObject request{{QStringLiteral("id"), id}, {QStringLiteral("call"), callName}};
    if (argument) {
        request.insert(QStringLiteral("arg"), *argument);
    }
    const QByteArray frame = HelperFrame::encode(AwakeJSON::encode(request));

    auto call = std::make_shared<Call>();
    // The timer is armed before sending, so the time spent connecting and checking the peer counts
    // towards the limit.
    call->timeout =
        m_timers.singleShot(m_options.timeoutMilliseconds, [call] { call->fail(timedOutDescription); });
    // The link may be deleted while this call waits, so the raw pointer must not be used after the
    // await.
    QPointer<Link> sentOn(link);
    link->send(id, call, frame);
    // A named awaiter: this compiler destroys a braced temporary that is awaited twice.
    CallAwaiter answered{call};
    co_await answered;
    if (sentOn) {
        // Needed after a time-out, when the call is still pending; after a reply or a link failure
        // the entry is already gone and this does nothing.
        sentOn->forget(id);
    }
    if (call->failed) {
        throw UserFacingError(notRespondingMessage);
    }
    const Call::Reply& reply = *call->reply;
    if (reply.message) {
        // An empty message still means refusal, but gets the general sentence so that the user
        // never sees a blank error.
        throw UserFacingError(reply.message->isEmpty() ? noAnswerMessage : *reply.message);
    }
    if (!reply.data) {
        throw UserFacingError(noAnswerMessage);
    }
    co_return AwakeJSON::decode<AwakeHelperStatus>(reply.data->toUtf8());
}

} // namespace tolm
