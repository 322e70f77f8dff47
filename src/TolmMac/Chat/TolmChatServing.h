#pragma once

#include "TolmCore/TolmChatEvent.h"
#include "TolmCore/TolmChatMessage.h"
#include "TolmCore/TolmChatPage.h"
#include "TolmCore/TolmChatSend.h"
#include "TolmCore/TolmComputerTaskReference.h"
#include "TolmCore/TolmComputerTaskSnapshot.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <stop_token>

namespace tolm {

// The chat store's road to the service. Every operation fails by throwing: `BackendError` for a failed
// reply, `UserFacingError` for the sentences of the chat service, the transport's error when no reply came,
// `DecodingError` for a reply that cannot be read, and `Cancelled` once `cancellation` was requested (the
// operation then stops its network work).
class TolmChatServing {
public:
    // Called once per event of a reply, in arrival order; the next event is read only after the returned
    // task has finished.
    using Receive = std::function<QCoro::Task<>(TolmChatEvent event)>;

    static constexpr int threadPageSize = 30;
    static constexpr int messagePageSize = 200;

    virtual ~TolmChatServing() = default;

    // The first page of threads without a cursor, else the page the cursor names.
    virtual QCoro::Task<TolmChatPage> threads(std::optional<QString> cursor,
                                              std::stop_token cancellation) = 0;
    // One page of the threads matching the query.
    virtual QCoro::Task<TolmChatPage> searchThreads(QString query, std::optional<QString> cursor,
                                                    std::stop_token cancellation) = 0;
    // The newest messages of the thread (at most `messagePageSize`), or the newest ones whose sequence number
    // is below `before`.
    virtual QCoro::Task<QList<TolmChatMessage>> messages(QString thread, std::optional<qint64> before,
                                                         std::stop_token cancellation) = 0;
    // The task's activity, already verified against the reference.
    virtual QCoro::Task<TolmComputerTaskSnapshot> taskActivity(TolmComputerTaskReference reference,
                                                               std::stop_token cancellation) = 0;
    // Posts the message and hands each event of the reply to `receive`; returns after the "done" event has
    // been handed over. "error" events and an edit-lane "start" are thrown, never handed over.
    virtual QCoro::Task<> send(QString thread, TolmChatSend body, Receive receive,
                               std::stop_token cancellation) = 0;
};

} // namespace tolm
