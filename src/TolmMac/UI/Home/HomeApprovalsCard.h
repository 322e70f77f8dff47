#pragma once

#include <QWidget>

namespace tolm {

class HomeCommands;
class HomeFeed;
class LineLimitedLabel;
class SymbolView;
class ThemedLabel;

// The approvals card: how many decisions wait for the user, and the first of them to review.
class HomeApprovalsCard final : public QWidget {
    Q_OBJECT

public:
    HomeApprovalsCard(HomeFeed& feed, HomeCommands& commands, QWidget* parent = nullptr);

    static QString countText(qsizetype waiting);

private:
    void render();

    HomeFeed& m_feed;
    HomeCommands& m_commands;
    SymbolView* m_symbol;
    ThemedLabel* m_count;
    LineLimitedLabel* m_empty;
    QWidget* m_review = nullptr;
    QWidget* m_content;
};

} // namespace tolm
