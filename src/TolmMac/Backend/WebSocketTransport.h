#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace tolm {

// One WebSocket connection, opened once. Text sent before the handshake has finished waits for it. Every
// failure, a close by either side and a message over the size limit end the connection with `closed`,
// emitted once; nothing is emitted after it.
class WebSocketTransport : public QObject {
    Q_OBJECT

public:
    using SendCompletion = std::function<void(bool sent)>;

    using QObject::QObject;

    // The request carries nothing but the URL; a redirect answer fails the handshake.
    virtual void open(const QUrl& url, qint64 maximumMessageBytes) = 0;
    // The completion runs later from the event loop, never from inside this call: true once the message
    // was written, false when the connection failed or closed first.
    virtual void sendText(const QString& text, SendCompletion completion) = 0;
    // Ends the connection without emitting `closed`.
    virtual void close(int closeCode) = 0;

Q_SIGNALS:
    void textReceived(const QString& text);
    void binaryReceived(const QByteArray& data);
    void closed();
};

using WebSocketTransportFactory = std::function<std::unique_ptr<WebSocketTransport>()>;

} // namespace tolm
