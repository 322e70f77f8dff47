#pragma once

#include "TolmCore/TolmChatAttachment.h"
#include "TolmCore/TolmChatMessage.h"
#include "TolmCore/TolmChatThread.h"
#include "TolmCore/TolmComputerTaskReference.h"
#include "TolmMac/Chat/TolmChatAttachmentSource.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <optional>

namespace tolm {

// What the chat page reads and calls of the chat store. Each signal fires only when its slice changed.
class ChatPageStore : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The chat list: threads, the next page's cursor, whether a page loads, the last list failure.
    virtual const QList<TolmChatThread>& threads() const = 0;
    virtual std::optional<QString> nextCursor() const = 0;
    virtual bool loadingThreads() const = 0;
    virtual std::optional<QString> listError() const = 0;

    // The open chat.
    virtual QString selectedID() const = 0;
    virtual QString title() const = 0;

    // The open chat's history, oldest first.
    virtual const QList<TolmChatMessage>& messages() const = 0;
    virtual bool loadingMessages() const = 0;
    virtual bool hasOlder() const = 0;
    virtual bool historyReady() const = 0;

    // The running reply and the open chat's failure.
    virtual bool sending() const = 0;
    virtual QString activity() const = 0;
    virtual std::optional<QString> error() const = 0;

    // The composer.
    virtual QString draft() const = 0;
    virtual void setDraft(const QString& draft) = 0;
    virtual bool canSend() const = 0;
    virtual bool canRetry() const = 0;

    // The draft's attachments: those prepared, whether more are being prepared, the last failure (dismissed
    // by setting none), whether more can be added now, and the token that added sources must carry.
    virtual const QList<TolmChatAttachment>& attachments() const = 0;
    virtual bool preparingAttachments() const = 0;
    virtual std::optional<QString> attachmentError() const = 0;
    virtual void setAttachmentError(std::optional<QString> error) = 0;
    virtual bool canAttach() const = 0;
    virtual QUuid selection() const = 0;

    virtual QCoro::Task<> refreshThreads(bool more) = 0;
    virtual QCoro::Task<> refreshMessages(bool older) = 0;
    virtual QCoro::Task<> refreshTaskActivity(std::optional<TolmComputerTaskReference> reference) = 0;
    virtual QCoro::Task<> select(TolmChatThread thread) = 0;
    virtual void newChat() = 0;
    virtual void send() = 0;
    virtual void retry() = 0;
    virtual void stop() = 0;
    virtual void addAttachments(QList<TolmChatAttachmentSource> sources, QUuid context) = 0;
    virtual void removeAttachment(const QString& id) = 0;

Q_SIGNALS:
    void threadsChanged();
    void selectionChanged();
    void messagesChanged();
    // One message of `messages` changed where it is, such as a running reply's text; the list is the same.
    void messageChanged(const QString& id);
    void historyChanged();
    void replyChanged();
    void draftChanged();
    // attachments, preparingAttachments, attachmentError, canAttach
    void attachmentsChanged();
};

} // namespace tolm
