#pragma once

#include "TolmCore/PendingDecision.h"
#include "TolmMac/UI/Components/KeyedListModel.h"

namespace tolm {

struct ApprovalsInboxRow {
    // The pending decision's id.
    QString key;
    PendingDecision decision;

    friend bool operator==(const ApprovalsInboxRow&, const ApprovalsInboxRow&) = default;
};

// The rows of the approvals inbox, one per pending decision in the given order.
class ApprovalsInboxModel final : public KeyedListModel<ApprovalsInboxRow> {
    Q_OBJECT

public:
    enum Role { providerRole = Qt::UserRole + 1 };

    using KeyedListModel::KeyedListModel;

    void setDecisions(const QList<PendingDecision>& decisions);
    QVariant data(const QModelIndex& index, int role) const override;
};

} // namespace tolm
