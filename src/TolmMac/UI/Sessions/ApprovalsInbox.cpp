/*
 * Shows the pending decisions under a heading and turns a chosen row into a review command. Data
 * flows one way: the feed's signal makes the model take the whole list again, and choosing a row
 * passes its decision to the commands without touching the model. A row therefore stays until the
 * feed delivers a list without it.
 */
#include "TolmMac/UI/Sessions/ApprovalsInbox.h"

#include "TolmMac/UI/Components/RowListView.h"
#include "TolmMac/UI/Components/SymbolLabel.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Sessions/ApprovalRowDelegate.h"
#include "TolmMac/UI/Sessions/ApprovalsInboxModel.h"
#include "TolmMac/UI/Sessions/DecisionsFeed.h"
#include "TolmMac/UI/Sessions/SessionCommands.h"

#include <QVBoxLayout>

namespace tolm {

ApprovalsInbox::ApprovalsInbox(DecisionsFeed& decisions, SessionCommands& commands, QWidget* parent)
    : QWidget(parent)
    , m_decisions(decisions)
    , m_commands(commands)
    , m_model(new ApprovalsInboxModel(this))
    , m_list(new RowListView) {
    setObjectName(QStringLiteral("approvalsInbox"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Equal to the bare strip under each row, so the heading stands as far from the first row as
    // the rows do from each other.
    column->setSpacing(ApprovalRowDelegate::gap);
    auto* header =
        new SymbolLabel(QStringLiteral("exclamationmark.shield.fill"), QStringLiteral("Waiting for you"),
                        11.5, Theme::Name::warning, QFont::DemiBold);
    header->setObjectName(QStringLiteral("approvalsInbox.header"));
    column->addWidget(header);
    m_list->setObjectName(QStringLiteral("approvalsInbox.list"));
    m_list->setAccessibleName(QStringLiteral("Waiting for you"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new ApprovalRowDelegate(m_list));
    m_list->setFitsRows(true);
    column->addWidget(m_list);
    connect(m_list, &RowListView::chosen, this, [this](int row) {
        // A row number without an entry yields null and is ignored.
        if (const ApprovalsInboxRow* chosen = m_model->rowAt(row)) {
            m_commands.review(chosen->decision);
        }
    });
    const auto follow = [this] { m_model->setDecisions(m_decisions.pendingDecisions()); };
    connect(&m_decisions, &DecisionsFeed::pendingDecisionsChanged, this, follow);
    // The signal tells only of changes, so decisions already waiting are fetched once here.
    follow();
    // The delegate reads its colours while painting, so a repaint is enough to pick up new ones.
    Theme::bind(this, [this] { m_list->viewport()->update(); });
}

void ApprovalsInbox::setMostListHeight(int height) {
    m_list->setMostHeight(height);
}

} // namespace tolm
