#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

class QListView;

namespace tolm {

// Draws a project's session rows: the assistant's logo, the title on at most two lines with the state
// below it, and a chevron that says the row opens the session. Rows are as tall as their title needs at
// the list's width, so the list lays itself out again when its width changes.
class ProjectSessionRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit ProjectSessionRowDelegate(QListView* list);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The title as drawn in a text column of this width: its first two lines, the second cut short with
    // an ellipsis when more would follow.
    static QStringList titleLines(const QString& title, double width);
    // The width left for the title in a row of this width.
    static double titleWidth(double rowWidth);

private:
    QListView* m_list;
};

} // namespace tolm
