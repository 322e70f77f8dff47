/*
 * Lets a test decide when and how each chat search ends, and records what the search panel asks of
 * the application. A search adds a request and suspends at its gate; `answer` stores a page and
 * opens the gate, while `fail` opens it with no page, which the search turns into an exception.
 * Small builders make threads and result pages.
 */
#pragma once

#include "TolmMac/UI/Chat/ChatSearchHost.h"
#include "TolmMac/UI/Chat/ChatSearchStore.h"
#include "testsupport/Gate.h"

#include <QStringList>

#include <memory>
#include <stdexcept>
#include <utility>

namespace tolm::testing {

// A chat store whose searches wait until the test answers them, in any order.
class FakeChatSearchStore final : public ChatSearchStore {
public:
    struct Reply {
        Gate gate;
        // Still empty when the gate opens means the search failed.
        std::optional<TolmChatPage> page;
    };
    struct Request {
        QString query;
        std::optional<QString> cursor;
        // Shared with the suspended search, so the reply remains valid after the request list is
        // gone.
        std::shared_ptr<Reply> reply;
    };

    QList<Request> requests;
    QStringList selected;
    int newChats = 0;

    // Searches the test left unanswered fail now, so that no caller stays suspended for good.
    ~FakeChatSearchStore() override {
        // Taking the list out first keeps the loop steady even if a resumed caller starts another
        // search.
        const QList<Request> waiting = std::exchange(requests, {});
        for (const Request& request : waiting) {
            if (!request.reply->gate.isOpen) {
                request.reply->gate.open();
            }
        }
    }

    QCoro::Task<TolmChatPage> searchThreads(QString query, std::optional<QString> cursor) override {
        auto reply = std::make_shared<Reply>();
        // Answered requests stay in the list, so positions do not shift: the first search is 0,
        // the second 1, and 1 may be answered before 0.
        requests.append({query, cursor, reply});
        co_await reply->gate.wait();
        if (!reply->page) {
            throw std::runtime_error("the service is down");
        }
        co_return *reply->page;
    }
    QCoro::Task<> select(TolmChatThread thread) override {
        selected.append(thread.id);
        co_return;
    }
    void newChat() override { ++newChats; }
    bool sending() const override { return m_sending; }

    void setSending(bool sending) {
        // Announced even when the value is the same.
        m_sending = sending;
        Q_EMIT sendingChanged();
    }
    void answer(qsizetype request, TolmChatPage page) {
        // The page has to be in place before the gate opens, because the search takes a missing
        // page for a failure.
        requests[request].reply->page = std::move(page);
        requests[request].reply->gate.open();
    }
    void fail(qsizetype request) { requests[request].reply->gate.open(); }

private:
    bool m_sending = false;
};

// The application model as the panel sees it; records what the panel asked of it, in order.
class FakeChatSearchHost final : public ChatSearchHost {
public:
    std::optional<QString> user = QStringLiteral("user-1");
    QStringList calls;

    std::optional<QString> userID() const override { return user; }
    void closeSearch() override { calls.append(QStringLiteral("close")); }
    void showHome() override { calls.append(QStringLiteral("home")); }
    void showSettings() override { calls.append(QStringLiteral("settings")); }

    void switchUser(std::optional<QString> next) {
        user = std::move(next);
        Q_EMIT userChanged();
    }
};

inline TolmChatThread thread(const QString& id, const QString& title = {}, const QString& excerpt = {}) {
    TolmChatThread result;
    result.id = id;
    // `thread("7")` is titled "Chat 7" and has no match; a match is set only for a non-empty
    // excerpt.
    result.title = title.isEmpty() ? QStringLiteral("Chat ") + id : title;
    if (!excerpt.isEmpty()) {
        result.match = TolmChatThread::Match{std::nullopt, excerpt};
    }
    return result;
}

inline TolmChatPage page(const QStringList& ids, std::optional<QString> next = std::nullopt) {
    TolmChatPage result;
    for (const QString& id : ids) {
        // For the id "a" this gives the title "Chat a" and the excerpt "…matched in a", so rows
        // can be told apart by id.
        result.threads.append(thread(id, {}, QStringLiteral("…matched in ") + id));
    }
    result.nextCursor = std::move(next);
    return result;
}

} // namespace tolm::testing
