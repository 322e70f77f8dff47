/*
 * Adapts the chat store to the search panel's interface: calls are forwarded as they come, and the
 * store's replyChanged signal is narrowed to one sent only when sending starts or stops.
 */
#include "TolmMac/UI/Chat/TolmChatSearchStore.h"

#include "TolmMac/Chat/TolmChatStore.h"

namespace tolm {

TolmChatSearchStore::TolmChatSearchStore(TolmChatStore& store, QObject* parent)
    : ChatSearchStore(parent)
    , m_store(store)
    , m_sending(store.sending()) {
    connect(&store, &TolmChatStore::replyChanged, this, [this] {
        if (m_store.sending() != m_sending) {
            // Stored before the signal goes out, so a handler that sets off another replyChanged
            // is compared with the new value.
            m_sending = m_store.sending();
            Q_EMIT sendingChanged();
        }
    });
}

QCoro::Task<TolmChatPage> TolmChatSearchStore::searchThreads(QString query, std::optional<QString> cursor) {
    return m_store.searchThreads(std::move(query), std::move(cursor));
}

QCoro::Task<> TolmChatSearchStore::select(TolmChatThread thread) {
    return m_store.select(std::move(thread));
}

void TolmChatSearchStore::newChat() {
    m_store.newChat();
}

bool TolmChatSearchStore::sending() const {
    return m_store.sending();
}

} // namespace tolm
