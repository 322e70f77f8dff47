/*
 * Paints one history row from the model's roles and the view's option state. It works from the
 * outside in: the fill first, then the pin, then the title in the width that is left, and the
 * focus ring last. rowHeight and paint share the same font, padding and gap, so a change to one of
 * these constants moves both the size and the drawing.
 */
#include "TolmMac/UI/Chat/ChatHistoryRowDelegate.h"

#include "TolmMac/UI/Chat/ChatHistoryListModel.h"
#include "TolmMac/UI/Components/FocusRing.h"
#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/SymbolIcons.h"
#include "TolmMac/UI/Components/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace tolm {

namespace {

constexpr int horizontalPadding = 10;
constexpr int verticalPadding = 9;
constexpr int rowGap = 2;

QFont titleFont() {
    return Fonts::text(13.5);
}

} // namespace

int ChatHistoryRowDelegate::rowHeight() {
    // With a font 16 points high this gives 16 + 18 + 2 = 36.
    return QFontMetrics(titleFont()).height() + 2 * verticalPadding + rowGap;
}

QSize ChatHistoryRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), rowHeight());
}

void ChatHistoryRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool enabled = option.state & QStyle::State_Enabled;
    painter->setOpacity(enabled ? 1 : 0.45);
    // The gap comes off the bottom, so the fill, the title and the ring stay clear of the next
    // row.
    const QRectF area = QRectF(option.rect).adjusted(0, 0, 0, -rowGap);
    const bool open = index.data(ChatHistoryListModel::openRole).toBool();
    const bool hovered = enabled && (option.state & QStyle::State_MouseOver);
    if (open || hovered) {
        QPainterPath shape;
        shape.addRoundedRect(area, 7, 7);
        // An open row keeps its selection fill under the pointer.
        painter->fillPath(shape, open ? Theme::selection() : Theme::hover());
    }
    QRectF content = area.adjusted(horizontalPadding, 0, -horizontalPadding, 0);
    if (index.data(ChatHistoryListModel::pinnedRole).toBool()) {
        // A 9-point pin stands 9 points tall; the drawing fills three quarters of its square.
        const QRectF pin(content.right() - 12, area.center().y() - 6, 12, 12);
        SymbolIcons::paint(*painter, QStringLiteral("pin.fill"), pin, Theme::tertiary());
        // In a row 220 wide the content runs from 10 to 210, the pin from 198 to 210, and the
        // title ends at 192.
        content.setRight(pin.left() - 6);
    }
    const QFont font = titleFont();
    painter->setFont(font);
    painter->setPen(Theme::ink());
    const QString shown = QFontMetrics(font).elidedText(index.data(Qt::DisplayRole).toString(),
                                                        Qt::ElideRight, int(content.width()));
    painter->drawText(content, Qt::AlignLeft | Qt::AlignVCenter, shown);
    if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_Active)) {
        // Full opacity again, so that the ring is not faded on a disabled row.
        painter->setOpacity(1);
        FocusRing::paint(*painter, area, 7);
    }
    painter->restore();
}

} // namespace tolm
