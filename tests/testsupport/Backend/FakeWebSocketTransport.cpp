/*
 * Stands in for a web socket: outgoing texts are recorded, and incoming ones are emitted as
 * signals when the test calls the receive methods. A send is completed at once, kept for the test,
 * or failed, depending on `m_autoComplete` and `m_finished`. Once finished by `close` or `fail`, a
 * transport delivers nothing more and fails later sends.
 */
#include "testsupport/Backend/FakeWebSocketTransport.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QMetaObject>

#include <utility>

namespace tolm {

namespace {

// Queues the completion on the application object, so it runs from the event loop and never inside
// the `sendText` or `close` that caused it. This needs a live `QCoreApplication`.
void post(WebSocketTransport::SendCompletion completion, bool sent) {
    if (completion) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [completion = std::move(completion), sent] { completion(sent); },
            Qt::QueuedConnection);
    }
}

} // namespace

void FakeWebSocketTransport::open(const QUrl& url, qint64 maximumMessageBytes) {
    m_url = url;
    m_maximumMessageBytes = maximumMessageBytes;
    m_opened = true;
}

void FakeWebSocketTransport::sendText(const QString& text, SendCompletion completion) {
    m_sent.append(text);
    if (m_finished) {
        post(std::move(completion), false);
    } else if (m_autoComplete) {
        post(std::move(completion), true);
    } else {
        m_pending.append(std::move(completion));
    }
}

void FakeWebSocketTransport::close(int closeCode) {
    // The first end wins: a second close keeps the earlier code, and a close after `fail()`
    // records none. Unlike `fail()`, closing does not emit `closed`.
    if (m_finished) {
        return;
    }
    m_closeCode = closeCode;
    m_finished = true;
    finishPending();
}

QList<QJsonObject> FakeWebSocketTransport::sentFrames() const {
    QList<QJsonObject> frames;
    for (const QString& text : m_sent) {
        // Text that is not a JSON object becomes an empty object, so positions still match
        // `sentTexts()`.
        frames.append(QJsonDocument::fromJson(text.toUtf8()).object());
    }
    return frames;
}

int FakeWebSocketTransport::pendingSends() const {
    return static_cast<int>(m_pending.size());
}

void FakeWebSocketTransport::completeNextSend(bool sent) {
    if (!m_pending.isEmpty()) {
        // Runs the completion directly, not through the event loop; it has left the list by then,
        // so it may send again.
        m_pending.takeFirst()(sent);
    }
}

void FakeWebSocketTransport::receiveText(const QString& text) {
    if (!m_finished) {
        Q_EMIT textReceived(text);
    }
}

void FakeWebSocketTransport::receiveFrame(const QJsonObject& frame) {
    receiveText(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
}

void FakeWebSocketTransport::receiveBinary(const QByteArray& data) {
    if (!m_finished) {
        Q_EMIT binaryReceived(data);
    }
}

void FakeWebSocketTransport::fail() {
    if (m_finished) {
        return;
    }
    // Set before `closed` is emitted, so a send made from a slot of that signal fails. The pending
    // completions are only queued here and run after directly connected slots.
    m_finished = true;
    finishPending();
    Q_EMIT closed();
}

void FakeWebSocketTransport::finishPending() {
    for (SendCompletion& completion : std::exchange(m_pending, {})) {
        post(std::move(completion), false);
    }
}

WebSocketTransportFactory FakeWebSocketNetwork::factory() {
    // The factory captures this network, which must outlive it. The auto-complete setting is read
    // for each new transport, so changing it does not affect those already made.
    return [this] {
        auto transport = std::make_unique<FakeWebSocketTransport>();
        transport->setAutoComplete(m_autoComplete);
        // The caller owns the transport; the guarded pointer kept here turns null when it is
        // deleted.
        m_made.append(transport.get());
        return transport;
    };
}

} // namespace tolm
