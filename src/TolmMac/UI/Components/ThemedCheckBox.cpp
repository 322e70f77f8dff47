/*
 * Draws a check box by hand in theme colours and sizes it to match. boxRect places the box, and
 * paintEvent lays out the fill, tick, focus ring and label from it. sizeHint adds up the same
 * margin, box and gap on its own, so a change to the layout has to be made in both. The focus
 * handlers keep a flag that limits the ring to focus gained by keyboard.
 */
#include "TolmMac/UI/Components/ThemedCheckBox.h"

#include "TolmMac/UI/Components/FocusRing.h"
#include "TolmMac/UI/Components/Theme.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tolm {

namespace {

constexpr double boxSide = 16;
constexpr double labelGap = 8;

} // namespace

ThemedCheckBox::ThemedCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent) {
    // Colours are looked up while painting, so a new look needs only a repaint.
    Theme::bind(this, [this] { update(); });
}

QRectF ThemedCheckBox::boxRect() const {
    return QRectF(1, (height() - boxSide) / 2, boxSide, boxSide);
}

void ThemedCheckBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) {
        painter.setOpacity(0.45);
    }
    const QRectF box = boxRect();
    QPainterPath shape;
    // The inset is half the 1.5 outline width, so the stroke's outer edge lands on the box instead
    // of spilling past it.
    shape.addRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
    if (isChecked()) {
        painter.fillPath(shape, Theme::accent());
        QPainterPath tick;
        tick.moveTo(box.left() + 4, box.center().y() + 0.5);
        tick.lineTo(box.left() + 7, box.bottom() - 4.5);
        tick.lineTo(box.right() - 3.5, box.top() + 4.5);
        QPen pen(Theme::onPrimary(), 1.8);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.strokePath(tick, pen);
    } else {
        painter.fillPath(shape, Theme::raised());
        painter.strokePath(shape, QPen(Theme::secondary(), 1.5));
    }
    if (m_keyboardFocus && hasFocus()) {
        FocusRing::paint(painter, box.adjusted(-3, -3, 3, 3), 6);
    }
    // The label starts at 1 + 16 + 8 = 25 and takes the rest of the width.
    const QRectF label(box.right() + labelGap, 0, width() - box.right() - labelGap, height());
    painter.setPen(Theme::ink());
    painter.setFont(font());
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

QSize ThemedCheckBox::sizeHint() const {
    const QFontMetrics metrics(font());
    // A text 50 wide gives 25 + 50 + 2 = 77; the height is never below 20.
    return QSize(int(1 + boxSide + labelGap) + metrics.horizontalAdvance(text()) + 2,
                 std::max(int(boxSide) + 4, metrics.height()));
}

QSize ThemedCheckBox::minimumSizeHint() const {
    return sizeHint();
}

// A click anywhere in the widget toggles it, including empty space beyond the label.
bool ThemedCheckBox::hitButton(const QPoint& position) const {
    return rect().contains(position);
}

void ThemedCheckBox::focusInEvent(QFocusEvent* event) {
    // Focus from a mouse click leaves the flag off, so no ring is drawn for it.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                      event->reason() == Qt::ShortcutFocusReason;
    QCheckBox::focusInEvent(event);
}

void ThemedCheckBox::focusOutEvent(QFocusEvent* event) {
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) {
        m_keyboardFocus = false;
    }
    QCheckBox::focusOutEvent(event);
}

} // namespace tolm
