#pragma once

#include "TolmCore/AssistantConversationState.h"
#include "TolmCore/AssistantProvider.h"
#include "TolmCore/AssistantServerEvent.h"
#include "TolmCore/Clock.h"
#include "TolmCore/DecisionAnswer.h"
#include "TolmCore/TerminalDecision.h"
#include "TolmCore/TimerFactory.h"
#include "TolmMac/Backend/ServiceClient.h"
#include "TolmMac/Backend/WebSocketTransport.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tolm {

// The one connection to the service's assistant WebSocket: follows the live assistant session, sends the
// user's tasks, answers its decisions and stops its running request. Reconnects with a back-off while
// enabled. Used on the main thread only.
class AssistantSocket : public QObject {
    Q_OBJECT

public:
    using TokenSource = ServiceClient::TokenSource;

    static constexpr qint64 maximumMessageBytes = 2'097'152;
    static constexpr qsizetype maximumTaskText = 32'000;
    static constexpr qint64 stopConfirmationMilliseconds = 20'000;
    static constexpr qint64 sessionPollMilliseconds = 150;
    // A handshake and auth frame that have not gone out by then count as a failed connection.
    static constexpr qint64 openTimeoutMilliseconds = 60'000;
    static constexpr int goingAwayCloseCode = 1001;

    static inline const QString notConnectedMessage =
        QStringLiteral("Connecting to your assistants. Try again in a moment.");
    static inline const QString sendFailedMessage = QStringLiteral("Could not send. Check your connection.");
    static inline const QString tokenFailedMessage =
        QStringLiteral("Could not reach Tolm. Tolm tries again soon.");
    static inline const QString stopNotConfirmedMessage =
        QStringLiteral("Stop was not confirmed. Check your Mac.");
    static inline const QString refusedAddressMessage =
        QStringLiteral("Could not reach Tolm. Check your connection.");

    // The token goes only to `url`, which must be "wss", or "ws" on a loopback host.
    AssistantSocket(QUrl url, TokenSource token, Clock& clock, TimerFactory& timers,
                    WebSocketTransportFactory transports, QObject* parent = nullptr);
    ~AssistantSocket() override;

    const AssistantConversationState& state() const { return m_state; }
    // Notifies only when the value differs from the current one.
    void setState(AssistantConversationState state);

    QUrl url() const { return m_url; }
    bool isEnabled() const { return m_enabled; }
    // Reconnect tries since the last good connection.
    int attempts() const { return m_attempts; }

    void enable();
    // Closes the connection, stops reconnecting and starts over with a fresh state.
    void disable();
    void setProvider(AssistantProvider provider);
    // True while this session is live on a connected socket; polls until the timeout.
    QCoro::Task<bool> waitForSession(QString sessionKey, qint64 timeoutMilliseconds);
    // The new request id, or nothing when the text was not sent.
    std::optional<QString> send(const QString& text);
    bool answer(const TerminalDecision& decision, const DecisionAnswer& answer);
    bool cancel();

    static bool isAllowedAddress(const QUrl& url);
    static QString json(const QJsonObject& frame);

Q_SIGNALS:
    // The state changed; emitted only when a write changes it.
    void stateChanged();
    // Every decoded event other than an ignored one, after the state has taken it.
    void eventReceived(const tolm::AssistantServerEvent& event);

private:
    void connectNow();
    QCoro::Task<> openConnection(quint64 ticket);
    void tokenFailed(quint64 ticket, std::optional<QString> message);
    void received(quint64 ticket, const QString& text);
    bool write(const QJsonObject& frame, std::function<void()> onFailed = {});
    void dropped(quint64 ticket);
    void detach();
    void scheduleRetry();
    static qint64 retryDelay(int attempts);
    void setConnection(AssistantConnection connection);
    // Applies `change` to a copy of the state and keeps it, announcing it only when it differs.
    template <typename Change> void update(Change change) {
        AssistantConversationState next = m_state;
        change(next);
        setState(std::move(next));
    }

    AssistantConversationState m_state;
    QUrl m_url;
    TokenSource m_token;
    Clock& m_clock;
    TimerFactory& m_timers;
    WebSocketTransportFactory m_transports;
    std::unique_ptr<WebSocketTransport> m_transport;
    quint64 m_generation = 0;
    bool m_enabled = false;
    int m_attempts = 0;
    std::unique_ptr<Timer> m_retry;
    std::unique_ptr<Timer> m_stopTimer;
    std::unique_ptr<Timer> m_openTimer;
};

} // namespace tolm
