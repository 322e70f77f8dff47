#pragma once

#include "TolmCore/PendingDecision.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

namespace tolm {

// The decisions the assistants wait on, and the state of the answers sent for them through the service.
class DecisionsFeed : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The snapshot's pending decisions, then the live conversation's that the snapshot does not hold.
    virtual QList<PendingDecision> pendingDecisions() const = 0;
    // Ids of pending decisions whose answer is being sent.
    virtual QSet<QString> answeringInbox() const = 0;
    // The sentence of the last failed answer, by pending decision id.
    virtual QMap<QString, QString> inboxErrors() const = 0;

Q_SIGNALS:
    void pendingDecisionsChanged();
    // The answering marks or the errors changed.
    void inboxChanged();
};

} // namespace tolm
