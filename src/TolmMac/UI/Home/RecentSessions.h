#pragma once

#include "TolmCore/MacSession.h"

#include <QList>
#include <QWidget>

namespace tolm {

class HomeCommands;
class HomeFeed;
class QuietButton;
class RowListView;
class SessionListModel;
class ThemedLabel;

// Up to six of this Mac's sessions, working ones first, with "See All" for the sessions page.
class RecentSessions final : public QWidget {
    Q_OBJECT

public:
    static constexpr qsizetype shownAtMost = 6;

    RecentSessions(HomeFeed& feed, HomeCommands& commands, const QString& home, QWidget* parent = nullptr);

    // Working sessions first, then selectable ones; otherwise in the given order; at most six.
    static QList<MacSession> recent(const QList<MacSession>& sessions);
    static QString emptyText(bool connected);

private:
    void render();

    HomeFeed& m_feed;
    HomeCommands& m_commands;
    QuietButton* m_seeAll;
    ThemedLabel* m_empty;
    RowListView* m_list;
    SessionListModel* m_model;
};

} // namespace tolm
