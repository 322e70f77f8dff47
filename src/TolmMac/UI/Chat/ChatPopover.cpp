/*
 * Frames one content widget as a translucent popup window. Opening it settles its size, places it
 * under an anchor and shows it; hiding it, whatever the cause, passes through the hide event,
 * which emits the closed signal.
 */
#include "TolmMac/UI/Chat/ChatPopover.h"

#include "TolmMac/UI/Components/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace tolm {

ChatPopover::ChatPopover(QWidget* content, QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    // Leaves the outermost pixel free for the border that paintEvent draws.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(content);
    Theme::bind(this, [this] { update(); });
}

void ChatPopover::open(QWidget* anchor) {
    // Must come first, since the centring and the clamp below read width().
    adjustSize();
    const QPoint below = anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height() + 6));
    QPoint corner(below.x() - width() / 2, below.y());
    if (const QScreen* screen = anchor->screen()) {
        const QRect room = screen->availableGeometry();
        // With a panel wider than the screen the upper bound would fall below the lower, which
        // std::clamp does not allow; std::max then pins the panel to the left edge.
        corner.setX(std::clamp(corner.x(), room.left(), std::max(room.left(), room.right() - width())));
    }
    move(corner);
    QFrame::show();
}

void ChatPopover::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    Q_EMIT closed();
}

void ChatPopover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset puts the one-pixel pen on pixel centres, so the border stays sharp.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(shape, Theme::panel());
    painter.setPen(QPen(Theme::line(), 1));
    painter.drawPath(shape);
}

} // namespace tolm
