/*
 * Turns pending decisions into rows keyed by decision id and serves their title, spoken text and
 * provider. Each update builds the full list in the order given and hands it to setRows().
 */
#include "TolmMac/UI/Sessions/ApprovalsInboxModel.h"

namespace tolm {

void ApprovalsInboxModel::setDecisions(const QList<PendingDecision>& decisions) {
    QList<ApprovalsInboxRow> rows;
    rows.reserve(decisions.size());
    for (const PendingDecision& decision : decisions) {
        rows.append(ApprovalsInboxRow{decision.id(), decision});
    }
    setRows(rows);
}

QVariant ApprovalsInboxModel::data(const QModelIndex& index, int role) const {
    const ApprovalsInboxRow* row = rowAt(index.row());
    if (row == nullptr) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return row->decision.decision.title;
    case Qt::AccessibleTextRole:
        // The logo is only painted, so the spoken text names the assistant before the title.
        return AssistantProviders::displayName(row->decision.provider) + QStringLiteral(", ") +
               row->decision.decision.title;
    case providerRole:
        // Sent as a plain int, which the row delegate converts back to AssistantProvider.
        return int(row->decision.provider);
    default:
        return {};
    }
}

} // namespace tolm
