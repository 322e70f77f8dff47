/*
 * Turns each `prepare` call into a batch whose future stays open until the test finishes it, in
 * any order.
 */
#pragma once

#include "TolmMac/Chat/ChatAttachmentPreparer.h"

#include <QPromise>

#include <memory>

namespace tolm::testing {

// Attachment batches that the test finishes by hand.
class FakeAttachmentPreparer : public ChatAttachmentPreparer {
public:
    struct Batch {
        QList<TolmChatAttachmentSource> sources;
        // Only stored: a stop request does not end the batch, so the test can check the token and
        // choose the result.
        std::stop_token cancellation;
        // Shared by copies of the batch, so finishing any copy completes the same future, and it
        // should be done once.
        std::shared_ptr<QPromise<Result>> promise;

        void succeed(QList<TolmChatAttachment> attachments) const {
            finish(Result{std::move(attachments), {}});
        }
        template <typename E> void fail(E error) const {
            finish(Result{{}, std::make_exception_ptr(std::move(error))});
        }
        void finish(Result result) const {
            // The result must be added before `finish()`, since a finished promise accepts no
            // more.
            promise->addResult(std::move(result));
            promise->finish();
        }
    };

    QList<Batch> batches;

    QFuture<Result> prepare(QList<TolmChatAttachmentSource> sources, std::stop_token cancellation) override {
        auto promise = std::make_shared<QPromise<Result>>();
        promise->start();
        batches.append(Batch{std::move(sources), std::move(cancellation), promise});
        return promise->future();
    }
};

} // namespace tolm::testing
