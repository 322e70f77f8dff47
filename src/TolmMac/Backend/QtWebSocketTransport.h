/*
 * Holds one socket, a queue and two flags that lead from waiting through connected to finished,
 * with no way back to reuse it.
 */
#pragma once

#include "TolmMac/Backend/WebSocketTransport.h"

#include <QList>
#include <QWebSocket>

#include <utility>

namespace tolm {

// The transport on QWebSocket.
class QtWebSocketTransport final : public WebSocketTransport {
    Q_OBJECT

public:
    explicit QtWebSocketTransport(QObject* parent = nullptr);
    ~QtWebSocketTransport() override;

    void open(const QUrl& url, qint64 maximumMessageBytes) override;
    void sendText(const QString& text, SendCompletion completion) override;
    void close(int closeCode) override;

    static WebSocketTransportFactory factory();

private:
    void opened();
    void finish();
    void complete(SendCompletion completion, bool sent);

    QWebSocket m_socket;
    // Text sent before the connection opened, in call order, each with its pending completion.
    QList<std::pair<QString, SendCompletion>> m_waiting;
    bool m_open = false;
    // Never cleared once set; later sends fail and incoming messages are dropped.
    bool m_finished = false;
};

} // namespace tolm
