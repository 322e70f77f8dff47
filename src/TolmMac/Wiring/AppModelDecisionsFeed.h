#pragma once

#include "TolmMac/UI/Sessions/DecisionsFeed.h"

namespace tolm {

class AppModel;

// The decisions views' view of the application model: the waiting decisions (the snapshot's and the live
// conversation's), the answers on their way and the answers that failed.
class AppModelDecisionsFeed final : public DecisionsFeed {
    Q_OBJECT

public:
    explicit AppModelDecisionsFeed(AppModel& model, QObject* parent = nullptr);

    QList<PendingDecision> pendingDecisions() const override;
    QSet<QString> answeringInbox() const override;
    QMap<QString, QString> inboxErrors() const override;

private:
    AppModel& m_model;
};

} // namespace tolm
