/*
 * Puts the chat store behind the task cards' interface and keeps no copy: reads and refreshes go
 * to the store, and its taskFeedsChanged signal is passed on as this object's own.
 */
#include "TolmMac/UI/Chat/TolmChatTaskFeeds.h"

#include "TolmMac/Chat/TolmChatStore.h"

namespace tolm {

TolmChatTaskFeeds::TolmChatTaskFeeds(TolmChatStore& store, QObject* parent)
    : ChatTaskFeeds(parent)
    , m_store(store) {
    connect(&store, &TolmChatStore::taskFeedsChanged, this, &ChatTaskFeeds::taskFeedsChanged);
}

const QHash<QString, TolmComputerTaskFeed>& TolmChatTaskFeeds::taskFeeds() const {
    return m_store.taskFeeds();
}

QCoro::Task<> TolmChatTaskFeeds::refreshTaskActivity(TolmComputerTaskReference reference) {
    return m_store.refreshTaskActivity(std::move(reference));
}

} // namespace tolm
