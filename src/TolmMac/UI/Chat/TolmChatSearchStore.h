#pragma once

#include "TolmMac/UI/Chat/ChatSearchStore.h"

namespace tolm {

class TolmChatStore;

// The chat search panel's view of the application's chat store.
class TolmChatSearchStore final : public ChatSearchStore {
    Q_OBJECT

public:
    explicit TolmChatSearchStore(TolmChatStore& store, QObject* parent = nullptr);

    QCoro::Task<TolmChatPage> searchThreads(QString query, std::optional<QString> cursor) override;
    QCoro::Task<> select(TolmChatThread thread) override;
    void newChat() override;
    bool sending() const override;

private:
    TolmChatStore& m_store;
    bool m_sending;
};

} // namespace tolm
