/*
 * Answers chat searches from the threads list according to the answer field: a page, an exception,
 * or a wait that ends only when the store is destroyed. The destructor resumes each waiter, and
 * its search then ends by throwing.
 */
#include "testsupport/UI/Chat/ScriptedChatSearchStore.h"

#include <stdexcept>
#include <utility>

namespace tolm::testing {

ScriptedChatSearchStore::~ScriptedChatSearchStore() {
    for (std::coroutine_handle<> waiter : std::exchange(m_waiters, {})) {
        waiter.resume();
    }
}

QCoro::Task<TolmChatPage> ScriptedChatSearchStore::searchThreads(QString query,
                                                                 std::optional<QString> cursor) {
    if (answer == Answer::pending) {
        Waiter waiter{*this};
        co_await waiter;
        throw std::runtime_error("closed");
    }
    if (answer == Answer::failure) {
        throw std::runtime_error("offline");
    }
    TolmChatPage page = found(query, cursor);
    co_return page;
}

TolmChatPage ScriptedChatSearchStore::found(const QString& query,
                                            const std::optional<QString>& cursor) const {
    QList<TolmChatThread> matching;
    for (const TolmChatThread& thread : threads) {
        const QString wanted = query.trimmed();
        const bool inExcerpt = thread.match && thread.match->excerpt.contains(wanted, Qt::CaseInsensitive);
        if (wanted.isEmpty() || thread.title.value_or(QString()).contains(wanted, Qt::CaseInsensitive) ||
            inExcerpt) {
            matching.append(thread);
        }
    }
    // The cursor is the offset of the next page as text. With 45 matches and pages of 20, the
    // first page gives cursor "20", the next "40", and the last holds 5 threads and no cursor.
    const qsizetype from = cursor ? cursor->toLongLong() : 0;
    TolmChatPage page;
    page.threads = matching.mid(from, pageSize);
    if (from + pageSize < matching.size()) {
        page.nextCursor = QString::number(from + pageSize);
    }
    return page;
}

} // namespace tolm::testing
