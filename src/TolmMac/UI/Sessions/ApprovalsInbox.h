#pragma once

#include <QWidget>

namespace tolm {

class ApprovalsInboxModel;
class DecisionsFeed;
class RowListView;
class SessionCommands;

// "Waiting for you": every decision an assistant waits on, across the account's Macs. Choosing one opens its
// session, where it is answered. It grows with its rows and does not scroll itself.
class ApprovalsInbox final : public QWidget {
    Q_OBJECT

public:
    ApprovalsInbox(DecisionsFeed& decisions, SessionCommands& commands, QWidget* parent = nullptr);

    ApprovalsInboxModel* model() const { return m_model; }
    RowListView* list() const { return m_list; }

private:
    DecisionsFeed& m_decisions;
    SessionCommands& m_commands;
    ApprovalsInboxModel* m_model;
    RowListView* m_list;
};

} // namespace tolm
