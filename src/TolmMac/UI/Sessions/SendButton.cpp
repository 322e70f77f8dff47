/*
 * Paints a round button by hand, disc first, then arrow, then focus ring, reading the theme's
 * colours on each paint so that a repaint is enough to pick up new ones.
 */
#include "TolmMac/UI/Sessions/SendButton.h"

#include "TolmMac/UI/Components/SymbolIcons.h"
#include "TolmMac/UI/Components/Theme.h"

#include <QPainter>

namespace tolm {

SendButton::SendButton(QWidget* parent)
    : QAbstractButton(parent) {
    setFixedSize(side, side);
    setAccessibleName(QStringLiteral("Send"));
    setProperty("symbol", QStringLiteral("arrow.up"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    Theme::bind(this, [this] { update(); });
}

void SendButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.45);
    QColor fill = Theme::primaryFill();
    if (isDown()) {
        // Scales the alpha the theme gave, so a translucent fill keeps its proportion.
        fill.setAlphaF(fill.alphaF() * 0.8f);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(rect()));
    const QRectF arrow(0, 0, 14, 14);
    SymbolIcons::paint(painter, QStringLiteral("arrow.up"),
                       arrow.translated(QRectF(rect()).center() - arrow.center()), Theme::onPrimary());
    if (hasFocus()) {
        painter.setOpacity(1);
        QColor ring = Theme::accent();
        ring.setAlphaF(0.75f);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ring, 2));
        // A pen 2 wide straddles its path, so the inset of 1 keeps the ring inside the widget,
        // where it is not clipped.
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

} // namespace tolm
