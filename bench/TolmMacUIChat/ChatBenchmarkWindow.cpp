/*
 * Runs the chat store on a scripted service, so that benchmarks can show a transcript and stream a
 * reply without a network. The constructor loads the history, and startReply must come before
 * deliver, which uses the call it records.
 */
#include "ChatBenchmarkWindow.h"

#include "TolmCore/SystemClock.h"
#include "TolmCore/TolmChatEvent.h"

#include <QApplication>
#include <QJsonDocument>

namespace tolm {

ChatBenchmarkWindow::ChatBenchmarkWindow(const QList<TolmChatMessage>& history)
    : m_service(std::make_shared<testing::FakeChatServing>())
    , m_store(m_service, SystemClock::shared()) {
    m_store.reset(QStringLiteral("user-1"));
    TolmChatThread thread;
    thread.id = QStringLiteral("thread");
    thread.title = QStringLiteral("Parser");
    auto opening = m_store.select(thread);
    // Selecting the thread has to come first, since it makes the request answered here.
    m_service->messageCalls.last()->resolve(history);
    m_pageStore = std::make_unique<TolmChatPageStore>(m_store);
    m_window.resize(1000, 800);
    m_window.show();
    QApplication::processEvents();
}

ChatBenchmarkWindow::~ChatBenchmarkWindow() {
    // Null when no reply was started.
    if (m_reply) {
        m_reply->finishReply();
    }
    m_service->cancelWaiting();
}

QList<TolmChatMessage> ChatBenchmarkWindow::history(int count, const QString& reply) {
    QList<TolmChatMessage> messages;
    for (int index = 0; index < count; ++index) {
        TolmChatMessage message;
        message.id = QStringLiteral("m%1").arg(index);
        message.seq = index + 1;
        const bool user = index % 2 == 0;
        message.role = user ? TolmChatRole::user : TolmChatRole::assistant;
        message.kind = QStringLiteral("text");
        message.status = TolmChatStatus::complete;
        message.content.text =
            user ? QStringLiteral("Question %1: how would you split this parser?").arg(index) : reply;
        messages.append(message);
    }
    return messages;
}

std::unique_ptr<ChatTranscript> ChatBenchmarkWindow::showTranscript() {
    // The window is the parent, but the caller owns the transcript and must destroy it before the
    // window, or it would be deleted twice.
    auto transcript = std::make_unique<ChatTranscript>(*m_pageStore, m_pageState, nullptr, &m_window);
    transcript->setGeometry(m_window.rect());
    transcript->show();
    return transcript;
}

void ChatBenchmarkWindow::startReply(const QString& question) {
    m_store.setDraft(question);
    m_store.send();
    // A later question replaces this call, and the destructor finishes only the latest.
    m_reply = m_service->sendCalls.last();
    deliver({{"type", "start"}, {"assistantMessageId", "reply"}, {"userMessageId", "question"}});
}

// The event passes through the real line decoder, and its result is used unchecked, so it must be
// one that decodes.
void ChatBenchmarkWindow::deliver(const QJsonObject& event) {
    m_reply->deliver(*TolmChatEvent::decodeLine(
        QByteArrayView(QByteArray("data: ") + QJsonDocument(event).toJson(QJsonDocument::Compact))));
}

} // namespace tolm
