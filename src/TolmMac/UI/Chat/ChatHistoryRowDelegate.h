#pragma once

#include <QStyledItemDelegate>

namespace tolm {

// Draws a chat history row as the history's buttons look: the title cut short at the end, a pin for a
// pinned chat, a rounded fill for the open chat and under the pointer, faded while the row cannot be chosen.
class ChatHistoryRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The height of every row, the gap below it included.
    static int rowHeight();

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace tolm
