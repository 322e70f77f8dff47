/*
 * Holds a WebSocket conversation with an assistant service and mirrors it in m_state. enable()
 * leads through connectNow() to a token request, then to a transport whose first frame carries
 * that token. Incoming events are applied to the state; send(), answer() and cancel() write a
 * frame and then mark the state as waiting for the outcome. A lost connection is detached and
 * retried after a growing delay. Connection callbacks carry a ticket that must equal m_generation,
 * so late results of an older connection are ignored.
 */
#include "TolmMac/Backend/AssistantSocket.h"

#include "TolmCore/Error.h"
#include "TolmCore/Text.h"
#include "TolmMac/Support/AppEnvironment.h"
#include "TolmMac/Support/DetachedTask.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QUuid>

#include <algorithm>
#include <array>

namespace tolm {

AssistantSocket::AssistantSocket(QUrl url, TokenSource token, Clock& clock, TimerFactory& timers,
                                 WebSocketTransportFactory transports, QObject* parent)
    : QObject(parent)
    , m_url(std::move(url))
    , m_token(std::move(token))
    , m_clock(clock)
    , m_timers(timers)
    , m_transports(std::move(transports)) {}

AssistantSocket::~AssistantSocket() {
    // Cleared before closing, so a send callback that closing might set off returns early in
    // write() and leaves the state alone.
    m_enabled = false;
    detach();
}

void AssistantSocket::setState(AssistantConversationState state) {
    if (state == m_state) {
        return;
    }
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

void AssistantSocket::enable() {
    if (m_enabled) {
        return;
    }
    m_enabled = true;
    // Starting from zero makes the state show "connecting" instead of "reconnecting" and the first
    // retry come after 500 ms.
    m_attempts = 0;
    connectNow();
}

void AssistantSocket::disable() {
    m_enabled = false;
    // This also outdates a token request still under way: its ticket no longer matches when it
    // returns.
    detach();
    setState(AssistantConversationState());
}

void AssistantSocket::setProvider(AssistantProvider provider) {
    // Choosing the same provider again is skipped only while a session key is held; without one
    // the frame is sent once more.
    if (m_state.selectedProvider == provider && m_state.sessionKey) {
        return;
    }
    write({{QStringLiteral("type"), QStringLiteral("provider")},
           {QStringLiteral("provider"), AssistantProviders::rawValue(provider)}});
}

QCoro::Task<bool> AssistantSocket::waitForSession(QString sessionKey, qint64 timeoutMilliseconds) {
    QPointer self(this);
    const qint64 deadline = m_clock.monotonicMilliseconds() + timeoutMilliseconds;
    // A session that is only remembered from a dropped connection is not live.
    const auto live = [this, &sessionKey] {
        return m_state.sessionKey == sessionKey && m_state.connection == AssistantConnection::connected;
    };
    while (m_clock.monotonicMilliseconds() < deadline) {
        if (live()) {
            co_return true;
        }
        co_await sleepFor(m_timers, sessionPollMilliseconds);
        // The object may have been destroyed during the sleep, and live() reads its members, so
        // this check must come first.
        if (!self) {
            co_return false;
        }
    }
    // One last look, because the session may have come up during the final sleep. With a timeout
    // of zero this is the only check.
    co_return live();
}

std::optional<QString> AssistantSocket::send(const QString& text) {
    const QString trimmed = Text::trimmedWhitespaceAndNewlines(text);
    // The length is measured after trimming, so surrounding blanks do not count towards the limit.
    if (trimmed.isEmpty() || Text::exceedsGraphemes(trimmed, maximumTaskText)) {
        return std::nullopt;
    }
    if (!m_state.canSend() || !m_state.sessionKey) {
        return std::nullopt;
    }
    const QString requestId = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    const QJsonObject frame{
        {QStringLiteral("type"), QStringLiteral("send")},
        {QStringLiteral("requestId"), requestId},
        {QStringLiteral("text"), trimmed},
        {QStringLiteral("provider"), AssistantProviders::rawValue(m_state.selectedProvider)},
        {QStringLiteral("sessionId"), *m_state.sessionKey},
    };
    // A prompt that never left must not stay "sending": it fails like a request the service refused.
    const auto failed = [this, requestId] {
        // Applied as if the service had sent an error for this request id, so both kinds of
        // failure take the same path through the state.
        update([&](AssistantConversationState& state) {
            state.apply(AssistantServerEvent(AssistantServerEvent::Error{
                            requestId, QStringLiteral("send_failed"), sendFailedMessage}),
                        m_clock.now());
        });
    };
    // True means only that the frame was handed to the transport; a later failure arrives through
    // the callback. A refused frame adds no message to the conversation.
    if (!write(frame, failed)) {
        return std::nullopt;
    }
    update(
        [&](AssistantConversationState& state) { state.addOptimistic(requestId, trimmed, m_clock.now()); });
    return requestId;
}

bool AssistantSocket::answer(const TerminalDecision& decision, const DecisionAnswer& answer) {
    if (m_state.connection != AssistantConnection::connected || !m_state.sessionKey) {
        return false;
    }
    const auto listed = std::find_if(m_state.decisions.cbegin(), m_state.decisions.cend(),
                                     [&](const TerminalDecision& open) { return open.id == decision.id; });
    // A decision that is no longer open, or whose answer is already on its way, is refused, so
    // answering twice in a row sends one frame.
    if (listed == m_state.decisions.cend() || m_state.answeringDecisions.contains(decision.id) ||
        !answer.isValid(decision)) {
        return false;
    }
    QJsonObject frame{
        {QStringLiteral("type"), QStringLiteral("decision_response")},
        {QStringLiteral("provider"), AssistantProviders::rawValue(m_state.selectedProvider)},
        {QStringLiteral("sessionId"), *m_state.sessionKey},
        {QStringLiteral("decisionId"), decision.id},
    };
    answer.insertInto(frame);
    const QString id = decision.id;
    // An answer that never left must not stay "answering", or it could not be given again.
    const auto failed = [this, id] {
        update([&](AssistantConversationState& state) {
            state.error = sendFailedMessage;
            state.apply(AssistantServerEvent(AssistantServerEvent::DecisionError{id, sendFailedMessage}),
                        m_clock.now());
        });
    };
    if (!write(frame, failed)) {
        return false;
    }
    update([&](AssistantConversationState& state) {
        // The mark blocks a second answer. If the connection drops first, dropped() clears it, so
        // the decision can be answered again later.
        state.answeringDecisions.insert(id);
        state.decisionErrors.remove(id);
    });
    return true;
}

bool AssistantSocket::cancel() {
    if (m_state.connection != AssistantConnection::connected || m_state.stopping || !m_state.sessionKey) {
        return false;
    }
    QJsonObject frame{
        {QStringLiteral("type"), QStringLiteral("cancel")},
        {QStringLiteral("provider"), AssistantProviders::rawValue(m_state.selectedProvider)},
        {QStringLiteral("sessionId"), *m_state.sessionKey},
    };
    // Without a known active request the frame names only the session.
    if (m_state.activeRequestId) {
        frame.insert(QStringLiteral("requestId"), *m_state.activeRequestId);
    }
    if (!write(frame)) {
        return false;
    }
    update([](AssistantConversationState& state) {
        state.stopping = true;
        state.stopError.reset();
    });
    // Limits how long "stopping" may last: if no event has ended it when the timer fires, the
    // state shows an error and cancel() can be tried again.
    m_stopTimer = m_timers.singleShot(stopConfirmationMilliseconds, [this] {
        const auto fired = std::move(m_stopTimer);
        if (m_state.stopping) {
            update([](AssistantConversationState& state) {
                state.stopping = false;
                state.stopError = stopNotConfirmedMessage;
            });
        }
    });
    return true;
}

bool AssistantSocket::isAllowedAddress(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) {
        return false;
    }
    // An encrypted address may name any host. Plain "ws" is accepted only for a loopback host,
    // where the token does not cross a network.
    if (url.scheme() == QLatin1String("wss")) {
        return true;
    }
    return url.scheme() == QLatin1String("ws") && AppEnvironment::isLoopbackHost(url.host());
}

QString AssistantSocket::json(const QJsonObject& frame) {
    return QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact));
}

void AssistantSocket::connectNow() {
    if (!m_enabled || m_transport) {
        return;
    }
    // Raising the generation here also takes the ticket from a token request that an earlier call
    // left running.
    const quint64 ticket = ++m_generation;
    setConnection(m_attempts == 0 ? AssistantConnection::connecting : AssistantConnection::reconnecting);
    if (!isAllowedAddress(m_url)) {
        // The token would go to a host that is not the service's; trying again cannot change that.
        update([](AssistantConversationState& state) {
            state.connection = AssistantConnection::offline;
            state.error = refusedAddressMessage;
        });
        // No retry is scheduled, and m_enabled stays set, so enable() does nothing more until
        // disable() has been called.
        return;
    }
    runDetached(this, [this, ticket] { return openConnection(ticket); });
}

QCoro::Task<> AssistantSocket::openConnection(quint64 ticket) {
    QPointer self(this);
    QString token;
    bool failed = false;
    std::optional<QString> failure;
    try {
        token = co_await m_token(false);
    } catch (const Error& error) {
        failed = true;
        failure = error.message();
    } catch (const Cancelled&) {
        // A cancelled request leaves no message, so tokenFailed() keeps whatever error the state
        // already shows.
        failed = true;
    } catch (...) {
        failed = true;
        failure = tokenFailedMessage;
    }
    // While the token was awaited the object may have gone or the connection been given up. The
    // pointer is tested first because the ticket check reads a member.
    if (!self || ticket != m_generation) {
        co_return;
    }
    if (failed) {
        tokenFailed(ticket, failure);
        co_return;
    }
    if (!m_enabled) {
        co_return;
    }

    m_transport = m_transports();
    WebSocketTransport* transport = m_transport.get();
    connect(transport, &WebSocketTransport::textReceived, this,
            [this, ticket](const QString& text) { received(ticket, text); });
    connect(transport, &WebSocketTransport::closed, this, [this, ticket] { dropped(ticket); });
    // Covers the time from opening until the auth frame is sent; when it runs out, the attempt is
    // treated like a lost connection.
    m_openTimer = m_timers.singleShot(openTimeoutMilliseconds, [this, ticket] { dropped(ticket); });
    transport->open(m_url, maximumMessageBytes);
    // Handed over right after open(), so it goes ahead of any frame from write(), which refuses
    // until the state says connected. Its callback also serves as the sign that the connection
    // opened.
    transport->sendText(
        json({{QStringLiteral("type"), QStringLiteral("auth")}, {QStringLiteral("token"), token}}),
        [self, ticket](bool sent) {
            if (!self || ticket != self->m_generation) {
                return;
            }
            if (sent) {
                self->m_openTimer.reset();
            } else {
                self->dropped(ticket);
            }
        });
}

void AssistantSocket::tokenFailed(quint64 ticket, std::optional<QString> message) {
    if (ticket != m_generation) {
        return;
    }
    update([&](AssistantConversationState& state) {
        state.connection = AssistantConnection::offline;
        if (message) {
            state.error = std::move(message);
        }
    });
    scheduleRetry();
}

void AssistantSocket::received(quint64 ticket, const QString& text) {
    if (ticket != m_generation) {
        return;
    }
    const AssistantServerEvent event = AssistantServerEvent::decode(text, m_clock.now());
    if (event.isIgnored()) {
        return;
    }
    // Only a state event resets the count, not a mere opening. A service that accepts and then
    // closes again therefore keeps meeting longer delays.
    if (event.is<AssistantServerEvent::StatePayload>()) {
        m_attempts = 0;
    }
    update([&](AssistantConversationState& state) { state.apply(event, m_clock.now()); });
    // A receiver of the signal may delete this object, so members are touched afterwards only if
    // it still exists.
    QPointer self(this);
    Q_EMIT eventReceived(event);
    if (self && !m_state.stopping) {
        m_stopTimer.reset();
    }
}

bool AssistantSocket::write(const QJsonObject& frame, std::function<void()> onFailed) {
    if (m_state.connection != AssistantConnection::connected || !m_transport) {
        update([](AssistantConversationState& state) { state.error = notConnectedMessage; });
        return false;
    }
    QPointer self(this);
    m_transport->sendText(json(frame), [self, onFailed = std::move(onFailed)](bool sent) {
        // After disable() the state has been reset, and a late failure must not put an error into
        // it.
        if (sent || !self || !self->m_enabled) {
            return;
        }
        if (onFailed) {
            onFailed();
        } else {
            self->update([](AssistantConversationState& state) { state.error = sendFailedMessage; });
        }
    });
    return true;
}

void AssistantSocket::dropped(quint64 ticket) {
    if (ticket != m_generation) {
        return;
    }
    // Detaching raises the generation, so when the timer and the closed signal both report the
    // same loss, only the first is handled.
    detach();
    update([](AssistantConversationState& state) {
        state.connection = AssistantConnection::offline;
        state.answeringDecisions.clear();
    });
    scheduleRetry();
}

void AssistantSocket::detach() {
    ++m_generation;
    m_retry.reset();
    m_openTimer.reset();
    if (m_transport) {
        // Disconnected before closing, so that our own close does not come back as a dropped
        // connection.
        m_transport->disconnect(this);
        m_transport->close(goingAwayCloseCode);
        // It may be the sender of the signal that led here.
        m_transport.release()->deleteLater();
    }
}

void AssistantSocket::scheduleRetry() {
    // At most one retry waits at a time; a second would shorten the delay.
    if (!m_enabled || m_retry) {
        return;
    }
    const qint64 delay = retryDelay(m_attempts);
    ++m_attempts;
    // The first four waits, 500, 1500, 4000 and 8000 ms, show "reconnecting". At the fifth the
    // count becomes 5, and the state stays offline through the 60-second wait.
    if (m_attempts <= 4) {
        setConnection(AssistantConnection::reconnecting);
    }
    m_retry = m_timers.singleShot(delay, [this] {
        // Held in a local so that the timer lasts until this callback ends, even if connecting
        // leads to detach(), which resets the member.
        const auto fired = std::move(m_retry);
        connectNow();
    });
}

qint64 AssistantSocket::retryDelay(int attempts) {
    static constexpr std::array<qint64, 5> delays{500, 1500, 4000, 8000, 60000};
    // The clamp keeps the index inside the table: 4 and anything above give 60000 ms, and a
    // negative count would give 500.
    return delays[static_cast<std::size_t>(std::clamp(attempts, 0, 4))];
}

void AssistantSocket::setConnection(AssistantConnection connection) {
    update([connection](AssistantConversationState& state) { state.connection = connection; });
}

} // namespace tolm
