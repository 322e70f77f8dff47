/*
 * Carries one QWebSocket through a single connection. Text given before the connection opens waits
 * in `m_waiting`, is flushed in order by `opened`, and is reported as failed if the socket ends
 * first. `m_finished` is the latch that `close`, `finish` and the destructor set, and the other
 * steps check it before acting. Send results go through `complete`, which posts them, so a
 * completion does not run inside the call that caused it.
 */
#include "TolmMac/Backend/QtWebSocketTransport.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace tolm {

QtWebSocketTransport::QtWebSocketTransport(QObject* parent)
    : WebSocketTransport(parent) {
    connect(&m_socket, &QWebSocket::connected, this, &QtWebSocketTransport::opened);
    connect(&m_socket, &QWebSocket::disconnected, this, &QtWebSocketTransport::finish);
    // A failing socket can report both an error and a disconnect. Both lead to `finish`, whose
    // latch lets `closed` out once at most.
    connect(&m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            &QtWebSocketTransport::finish);
    connect(&m_socket, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
        if (!m_finished) {
            Q_EMIT textReceived(text);
        }
    });
    connect(&m_socket, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray& data) {
        if (!m_finished) {
            Q_EMIT binaryReceived(data);
        }
    });
}

QtWebSocketTransport::~QtWebSocketTransport() {
    // Latch and disconnect come before `abort`, which can report the disconnect at once and would
    // otherwise emit `closed` from an object being destroyed.
    m_finished = true;
    m_socket.disconnect(this);
    m_socket.abort();
}

void QtWebSocketTransport::open(const QUrl& url, qint64 maximumMessageBytes) {
    m_socket.setMaxAllowedIncomingMessageSize(static_cast<quint64>(maximumMessageBytes));
    m_socket.setMaxAllowedIncomingFrameSize(static_cast<quint64>(maximumMessageBytes));
    // QWebSocket answers a redirect with an error, so the request never reaches another origin.
    m_socket.open(url);
}

void QtWebSocketTransport::sendText(const QString& text, SendCompletion completion) {
    if (m_finished) {
        complete(std::move(completion), false);
        return;
    }
    if (!m_open) {
        m_waiting.append({text, std::move(completion)});
        return;
    }
    const qint64 written = m_socket.sendTextMessage(text);
    // The socket reports bytes, so the comparison uses the UTF-8 size: "é" is one QChar but two
    // bytes. Success means that the socket took the text, not that the peer received it.
    complete(std::move(completion), written == text.toUtf8().size());
}

void QtWebSocketTransport::close(int closeCode) {
    if (m_finished) {
        return;
    }
    // Set before the socket closes, so a close asked for by the owner does not emit `closed`.
    m_finished = true;
    for (auto& [text, completion] : std::exchange(m_waiting, {})) {
        complete(std::move(completion), false);
    }
    m_socket.close(static_cast<QWebSocketProtocol::CloseCode>(closeCode));
}

WebSocketTransportFactory QtWebSocketTransport::factory() {
    return [] { return std::make_unique<QtWebSocketTransport>(); };
}

void QtWebSocketTransport::opened() {
    if (m_finished) {
        return;
    }
    m_open = true;
    // `std::exchange` empties the member first, so the loop works on a list that nothing else can
    // change.
    for (auto& [text, completion] : std::exchange(m_waiting, {})) {
        const qint64 written = m_socket.sendTextMessage(text);
        complete(std::move(completion), written == text.toUtf8().size());
    }
}

void QtWebSocketTransport::finish() {
    if (m_finished) {
        return;
    }
    m_finished = true;
    for (auto& [text, completion] : std::exchange(m_waiting, {})) {
        complete(std::move(completion), false);
    }
    // The failed completions above are only queued, so a directly connected listener hears
    // `closed` before they run.
    Q_EMIT closed();
}

void QtWebSocketTransport::complete(SendCompletion completion, bool sent) {
    if (!completion) {
        return;
    }
    // Posted to the application, so that a completion still arrives after this transport is gone.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [completion = std::move(completion), sent] { completion(sent); },
        Qt::QueuedConnection);
}

} // namespace tolm
