#pragma once

#include <QStyledItemDelegate>

namespace tolm {

// Draws the sessions page's rows: a folder's header, or a session with its assistant's logo, title, folder
// and state, on a rounded background while selected or hovered.
class SessionRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void paintFolder(QPainter& painter, const QRectF& rect, const QModelIndex& index) const;
    void paintSession(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
};

} // namespace tolm
