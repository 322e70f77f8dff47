#pragma once

#include "TolmCore/TolmChatAttachment.h"
#include "TolmMac/Chat/TolmChatAttachmentSource.h"

#include <QFuture>
#include <QList>

#include <exception>
#include <stop_token>

class QThreadPool;

namespace tolm {

// Prepares a batch of attachment sources away from the calling thread.
class ChatAttachmentPreparer {
public:
    // The prepared attachments in source order, or the first failure (and no attachment).
    struct Result {
        QList<TolmChatAttachment> attachments;
        std::exception_ptr error;
    };

    virtual ~ChatAttachmentPreparer() = default;

    // The future always ends with one result; a stop request ends the batch with `Cancelled`.
    virtual QFuture<Result> prepare(QList<TolmChatAttachmentSource> sources,
                                    std::stop_token cancellation) = 0;
};

// Runs each batch on a thread pool, one source after the other.
class ThreadPoolAttachmentPreparer : public ChatAttachmentPreparer {
public:
    explicit ThreadPoolAttachmentPreparer(QThreadPool* pool = nullptr);

    QFuture<Result> prepare(QList<TolmChatAttachmentSource> sources, std::stop_token cancellation) override;

private:
    QThreadPool* m_pool;
};

} // namespace tolm
