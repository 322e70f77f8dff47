#pragma once

#include "TolmMac/UI/Chat/ChatTaskFeeds.h"

namespace tolm {

class TolmChatStore;

// The task cards' view of the application's chat store.
class TolmChatTaskFeeds final : public ChatTaskFeeds {
    Q_OBJECT

public:
    explicit TolmChatTaskFeeds(TolmChatStore& store, QObject* parent = nullptr);

    const QHash<QString, TolmComputerTaskFeed>& taskFeeds() const override;
    QCoro::Task<> refreshTaskActivity(TolmComputerTaskReference reference) override;

private:
    TolmChatStore& m_store;
};

} // namespace tolm
