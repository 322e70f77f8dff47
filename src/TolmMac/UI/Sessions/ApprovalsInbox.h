#pragma once

#include <QWidget>

namespace tolm {

class ApprovalsInboxModel;
class DecisionsFeed;
class RowListView;
class SessionCommands;

// "Waiting for you": every decision an assistant waits on, across the account's Macs. Choosing one opens its
// session, where it is answered. It grows with its rows up to the height its page allows; past that its
// list scrolls, so that no waiting decision is ever cut off.
class ApprovalsInbox final : public QWidget {
    Q_OBJECT

public:
    ApprovalsInbox(DecisionsFeed& decisions, SessionCommands& commands, QWidget* parent = nullptr);

    ApprovalsInboxModel* model() const { return m_model; }
    RowListView* list() const { return m_list; }
    // The most height the list of rows may take.
    void setMostListHeight(int height);

private:
    DecisionsFeed& m_decisions;
    SessionCommands& m_commands;
    ApprovalsInboxModel* m_model;
    RowListView* m_list;
};

} // namespace tolm
