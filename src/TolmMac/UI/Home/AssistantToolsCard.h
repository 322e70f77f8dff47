#pragma once

#include <QWidget>

class QVBoxLayout;

namespace tolm {

class AssistantToolsFeed;
class AssistantToolsRow;

// "AI apps": how far the connector came in adding its tools to each assistant on this Mac, one row per
// assistant. Hidden, taking no room, while there is nothing to report.
class AssistantToolsCard final : public QWidget {
    Q_OBJECT

public:
    explicit AssistantToolsCard(AssistantToolsFeed& feed, QWidget* parent = nullptr);

    QList<AssistantToolsRow*> rows() const;

private:
    void render();

    AssistantToolsFeed& m_feed;
    QWidget* m_card;
    QVBoxLayout* m_list;
};

} // namespace tolm
