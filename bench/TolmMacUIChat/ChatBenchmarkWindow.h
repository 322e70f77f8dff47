#pragma once

#include "TolmCore/TolmChatMessage.h"
#include "TolmMac/Chat/TolmChatStore.h"
#include "TolmMac/UI/Chat/ChatPageState.h"
#include "TolmMac/UI/Chat/ChatTranscript.h"
#include "TolmMac/UI/Chat/TolmChatPageStore.h"
#include "testsupport/Chat/FakeChatServing.h"

#include <QJsonObject>
#include <QWidget>

#include <memory>

namespace tolm {

// The chat page's models over a store driven by the scripted service, with one open chat and its history, and
// a window at its usual size, already on screen, in which a transcript is shown as the chat page shows it.
class ChatBenchmarkWindow final {
public:
    explicit ChatBenchmarkWindow(const QList<TolmChatMessage>& history);
    ~ChatBenchmarkWindow();

    // `count` messages, questions and replies in turn; every reply is `reply`.
    static QList<TolmChatMessage> history(int count, const QString& reply);

    TolmChatStore& store() { return m_store; }
    // A new transcript of the open chat, filling the window.
    std::unique_ptr<ChatTranscript> showTranscript();
    // Sends a question and starts its reply, whose events `deliver` then hands to the store.
    void startReply(const QString& question);
    void deliver(const QJsonObject& event);

private:
    std::shared_ptr<testing::FakeChatServing> m_service;
    TolmChatStore m_store;
    std::unique_ptr<TolmChatPageStore> m_pageStore;
    ChatPageState m_pageState;
    std::shared_ptr<testing::SendCall> m_reply;
    QWidget m_window;
};

} // namespace tolm
