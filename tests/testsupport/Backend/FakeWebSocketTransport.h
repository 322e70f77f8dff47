#pragma once

#include "TolmMac/Backend/WebSocketTransport.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>

#include <optional>

namespace tolm {

// A scripted transport for tests: it records what the socket opens and sends and lets the test play the
// server's side. Sends stay pending until the test completes them, unless `autoComplete` is set.
class FakeWebSocketTransport final : public WebSocketTransport {
    Q_OBJECT

public:
    using WebSocketTransport::WebSocketTransport;

    void open(const QUrl& url, qint64 maximumMessageBytes) override;
    void sendText(const QString& text, SendCompletion completion) override;
    void close(int closeCode) override;

    QUrl url() const { return m_url; }
    qint64 maximumMessageBytes() const { return m_maximumMessageBytes; }
    bool isOpened() const { return m_opened; }
    std::optional<int> closeCode() const { return m_closeCode; }
    bool isFinished() const { return m_finished; }

    // Every text handed to `sendText`, in order, and the same read as JSON objects.
    const QStringList& sentTexts() const { return m_sent; }
    QList<QJsonObject> sentFrames() const;
    int pendingSends() const;
    // Completes the oldest pending send.
    void completeNextSend(bool sent);
    void setAutoComplete(bool autoComplete) { m_autoComplete = autoComplete; }

    // The server's side.
    void receiveText(const QString& text);
    void receiveFrame(const QJsonObject& frame);
    void receiveBinary(const QByteArray& data);
    // The connection fails or the server closes it: pending sends fail and `closed` is emitted.
    void fail();

private:
    void finishPending();

    QUrl m_url;
    qint64 m_maximumMessageBytes = 0;
    bool m_opened = false;
    bool m_finished = false;
    bool m_autoComplete = false;
    std::optional<int> m_closeCode;
    QStringList m_sent;
    QList<SendCompletion> m_pending;
};

// Makes fake transports and keeps track of them, so that a test reaches each connection the socket opens.
class FakeWebSocketNetwork {
public:
    WebSocketTransportFactory factory();

    int count() const { return static_cast<int>(m_made.size()); }
    // The transport made by the n-th connection (0-based); null once the socket has deleted it.
    FakeWebSocketTransport* at(int index) const { return m_made.value(index).data(); }
    FakeWebSocketTransport* latest() const { return m_made.isEmpty() ? nullptr : m_made.last().data(); }
    // New transports complete their sends at once (from the event loop).
    void setAutoComplete(bool autoComplete) { m_autoComplete = autoComplete; }

private:
    QList<QPointer<FakeWebSocketTransport>> m_made;
    bool m_autoComplete = false;
};

} // namespace tolm
