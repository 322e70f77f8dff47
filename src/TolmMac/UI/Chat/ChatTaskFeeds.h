#pragma once

#include "TolmCore/TolmComputerTaskFeed.h"
#include "TolmCore/TolmComputerTaskReference.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

namespace tolm {

// What a computer-task card reads and calls of the chat store: the activity feed of every task, keyed by
// the reference's provider, ":" and task id, and a refresh of one named task.
class ChatTaskFeeds : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual const QHash<QString, TolmComputerTaskFeed>& taskFeeds() const = 0;
    // Never throws; a failure becomes the feed's error.
    virtual QCoro::Task<> refreshTaskActivity(TolmComputerTaskReference reference) = 0;

    // The task's feed, or the empty one of a task never checked.
    TolmComputerTaskFeed feed(const TolmComputerTaskReference& reference) const {
        return taskFeeds().value(reference.id());
    }

Q_SIGNALS:
    void taskFeedsChanged();
};

} // namespace tolm
