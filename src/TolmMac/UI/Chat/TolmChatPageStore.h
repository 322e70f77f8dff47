/*
 * Declares an adapter that puts the chat page's interface in front of the application's store.
 * Values and commands pass through to the store, while the Seen record exists only so that
 * announce can tell which group of values changed since its last run.
 */
#pragma once

#include "TolmMac/UI/Chat/ChatPageStore.h"

namespace tolm {

class TolmChatStore;

// The chat page's view of the application's chat store; it tells which slice of the store changed.
class TolmChatPageStore final : public ChatPageStore {
    Q_OBJECT

public:
    // The store is held by reference and not owned, so it must outlive this object.
    explicit TolmChatPageStore(TolmChatStore& store, QObject* parent = nullptr);

    const QList<TolmChatThread>& threads() const override;
    std::optional<QString> nextCursor() const override;
    bool loadingThreads() const override;
    std::optional<QString> listError() const override;
    QString selectedID() const override;
    QString title() const override;
    const QList<TolmChatMessage>& messages() const override;
    bool loadingMessages() const override;
    bool hasOlder() const override;
    bool historyReady() const override;
    bool sending() const override;
    QString activity() const override;
    std::optional<QString> error() const override;
    QString draft() const override;
    void setDraft(const QString& draft) override;
    bool canSend() const override;
    bool canRetry() const override;
    const QList<TolmChatAttachment>& attachments() const override;
    bool preparingAttachments() const override;
    std::optional<QString> attachmentError() const override;
    void setAttachmentError(std::optional<QString> error) override;
    bool canAttach() const override;
    QUuid selection() const override;

    QCoro::Task<> refreshThreads(bool more) override;
    QCoro::Task<> refreshMessages(bool older) override;
    QCoro::Task<> refreshTaskActivity(std::optional<TolmComputerTaskReference> reference) override;
    QCoro::Task<> select(TolmChatThread thread) override;
    void newChat() override;
    void send() override;
    void retry() override;
    void stop() override;
    void addAttachments(QList<TolmChatAttachmentSource> sources, QUuid context) override;
    void removeAttachment(const QString& id) override;

private:
    // What was last announced of each slice.
    struct Seen {
        // Compared by value, unlike the messages and attachments.
        QList<TolmChatThread> threads;
        std::optional<QString> nextCursor;
        bool loadingThreads = false;
        std::optional<QString> listError;
        QString selectedID;
        QString title;
        // Stands in for the message list: a new count means the list was set again, and no copy of
        // the messages is kept.
        quint64 messagesRevision = 0;
        bool loadingMessages = false;
        bool hasOlder = false;
        // This and the other starting values last only until the constructor calls announce, which
        // replaces them with the store's.
        bool historyReady = true;
        bool sending = false;
        QString activity;
        std::optional<QString> error;
        bool canSend = false;
        bool canRetry = false;
        QString draft;
        // Kept, like the messages, so that a changed list is told by its buffer.
        QList<TolmChatAttachment> attachments;
        bool preparingAttachments = false;
        std::optional<QString> attachmentError;
        bool canAttach = false;
    };

    // Brings m_seen up to date, then emits the signals of the groups that differed. A new value
    // that the page should hear about needs a field in Seen and a comparison here.
    void announce();

    TolmChatStore& m_store;
    // Written only by announce; the getters don't read it.
    Seen m_seen;
};

} // namespace tolm
