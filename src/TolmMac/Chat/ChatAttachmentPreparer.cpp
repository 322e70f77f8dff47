/*
 * Moves a batch from the caller to a pool thread and hands the outcome back through a future. A
 * failure travels inside the result as an exception pointer, so the future itself ends normally
 * either way.
 */
#include "TolmMac/Chat/ChatAttachmentPreparer.h"

#include "TolmMac/Chat/ChatAttachmentPreparation.h"

#include <QPromise>
#include <QThread>
#include <QThreadPool>

#include <memory>

namespace tolm {

ThreadPoolAttachmentPreparer::ThreadPoolAttachmentPreparer(QThreadPool* pool)
    : m_pool(pool ? pool : QThreadPool::globalInstance()) {}

QFuture<ChatAttachmentPreparer::Result>
ThreadPoolAttachmentPreparer::prepare(QList<TolmChatAttachmentSource> sources, std::stop_token cancellation) {
    // Shared because QPromise can only be moved, while the pool stores its task in a
    // std::function, which must be copyable.
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    // The user is waiting for the result, so the batch goes ahead of background work.
    m_pool->start(
        [promise, sources = std::move(sources), cancellation = std::move(cancellation)] {
            Result result;
            try {
                for (const TolmChatAttachmentSource& source : sources) {
                    result.attachments.append(ChatAttachmentPreparation::prepare(source, cancellation));
                }
            } catch (...) {
                // Drops the sources already prepared, so a result holds attachments or an error,
                // not both.
                result.attachments.clear();
                result.error = std::current_exception();
            }
            promise->addResult(std::move(result));
            promise->finish();
        },
        QThread::HighPriority);
    return future;
}

} // namespace tolm
