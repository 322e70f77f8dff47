#pragma once

#include "TolmMac/UI/Chat/ChatSearchStore.h"

#include <QList>

#include <coroutine>

namespace tolm::testing {

// A chat store whose searches answer at once from a list of chats, a page at a time, finding the chats whose
// titles or excerpts hold the query (every chat for an empty one); or fail, or wait until the store goes.
class ScriptedChatSearchStore final : public ChatSearchStore {
public:
    enum class Answer { page, failure, pending };

    static constexpr int pageSize = 20;

    Answer answer = Answer::page;
    QList<TolmChatThread> threads;
    bool replying = false;

    ~ScriptedChatSearchStore() override;

    QCoro::Task<TolmChatPage> searchThreads(QString query, std::optional<QString> cursor) override;
    QCoro::Task<> select(TolmChatThread) override { co_return; }
    void newChat() override {}
    bool sending() const override { return replying; }

    // The page a search for the query answers, from the cursor on.
    TolmChatPage found(const QString& query, const std::optional<QString>& cursor) const;

private:
    struct Waiter {
        ScriptedChatSearchStore& store;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { store.m_waiters.append(handle); }
        void await_resume() const noexcept {}
    };
    QList<std::coroutine_handle<>> m_waiters;
};

} // namespace tolm::testing
