#pragma once

#include <QStyledItemDelegate>

namespace tolm {

// Draws a row of the approvals inbox: the assistant's logo, the decision's title on one line and a chevron,
// on a faint warning tint.
class ApprovalRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr int gap = 6;
};

} // namespace tolm
