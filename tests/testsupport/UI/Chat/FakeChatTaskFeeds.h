/*
 * Gives the chat a set of task feeds that a test fills by hand, emitting taskFeedsChanged on each
 * set or clear. A refresh brings no new data: it only notes its call, and with holdRefreshes set
 * it parks its coroutine handle in m_held until finishRefreshes resumes it. The free functions at
 * the end build the references, items and feeds to put in.
 */
#pragma once

#include "TolmMac/UI/Chat/ChatTaskFeeds.h"

#include <QStringList>

#include <coroutine>
#include <utility>

namespace tolm::testing {

// Task feeds set by hand; refreshes are recorded as "refresh <provider>:<taskId>". While `holdRefreshes` is
// set, a refresh waits until `finishRefreshes` is called.
class FakeChatTaskFeeds final : public ChatTaskFeeds {
public:
    const QHash<QString, TolmComputerTaskFeed>& taskFeeds() const override { return m_feeds; }

    QCoro::Task<> refreshTaskActivity(TolmComputerTaskReference reference) override {
        calls.append(QStringLiteral("refresh ") + reference.id());
        // Read once per refresh, after the call is recorded, so clearing the flag later does not
        // release a refresh that is already waiting.
        if (holdRefreshes) {
            Hold hold{m_held};
            co_await hold;
        }
    }

    void setFeed(const TolmComputerTaskReference& reference, const TolmComputerTaskFeed& feed) {
        // Replaces an earlier feed with the same id; the signal goes out even if the two are
        // equal.
        m_feeds.insert(reference.id(), feed);
        Q_EMIT taskFeedsChanged();
    }
    void clear() {
        m_feeds.clear();
        Q_EMIT taskFeedsChanged();
    }
    void finishRefreshes() {
        // The list is emptied before anything resumes, because resumed code may start another
        // refresh that appends to m_held. Such a refresh waits for the next call.
        const QList<std::coroutine_handle<>> held = std::exchange(m_held, {});
        for (std::coroutine_handle<> handle : held) {
            handle.resume();
        }
    }

    QStringList calls;
    bool holdRefreshes = false;

private:
    struct Hold {
        QList<std::coroutine_handle<>>& held;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { held.append(handle); }
        void await_resume() const noexcept {}
    };

    QHash<QString, TolmComputerTaskFeed> m_feeds;
    QList<std::coroutine_handle<>> m_held;
};

// Records for the task card's tests and gallery.
inline TolmComputerTaskReference taskReference(const QString& provider, const QString& taskId) {
    // The task id goes in before the provider, the reverse of the parameters; both are strings, so
    // a swap would still compile.
    return TolmComputerTaskReference{QStringLiteral("computer_task"), taskId, provider};
}

inline TolmComputerTaskSnapshot::Item taskItem(const QString& id, TolmComputerTaskSnapshot::Item::Kind kind,
                                               const QString& text,
                                               std::optional<QString> command = std::nullopt,
                                               std::optional<QString> label = std::nullopt) {
    TolmComputerTaskSnapshot::Item item;
    item.id = id;
    item.kind = kind;
    item.text = text;
    item.command = std::move(command);
    item.label = std::move(label);
    return item;
}

inline TolmComputerTaskFeed taskFeed(TolmComputerTaskSnapshot::Status status,
                                     QList<TolmComputerTaskSnapshot::Item> items, qint64 checkedAt,
                                     bool connected = true) {
    TolmComputerTaskSnapshot snapshot;
    snapshot.status = status;
    snapshot.connected = connected;
    snapshot.items = std::move(items);
    TolmComputerTaskFeed feed;
    feed.snapshot = snapshot;
    feed.checkedAt = checkedAt;
    feed.reads = 1;
    return feed;
}

} // namespace tolm::testing
