/*
 * Paints the shared background and focus ring of the rail buttons, leaving the painter's state as
 * it was.
 */
#include "TolmMac/UI/Shell/RailButtonStyle.h"

#include "TolmMac/UI/Components/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace tolm::RailButtonStyle {

void paintPlate(QPainter& painter, const QRectF& bounds, bool selected, bool hovering, bool focused) {
    constexpr double side = 38;
    constexpr double radius = 10;
    // In a 44-wide button the plate runs from 22 - 19 = 3 to 41.
    const QRectF plate(bounds.center().x() - side / 2, bounds.center().y() - side / 2, side, side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(plate, radius, radius);
    if (selected) {
        painter.fillPath(shape, Theme::selection());
    } else if (hovering) {
        painter.fillPath(shape, Theme::hover());
    }
    if (focused) {
        QPainterPath ring;
        // Inset by half the 1.5 pen, so the ring's outer edge meets the plate's edge.
        ring.addRoundedRect(plate.adjusted(0.75, 0.75, -0.75, -0.75), radius - 0.75, radius - 0.75);
        painter.strokePath(ring, QPen(Theme::accent(), 1.5));
    }
    painter.restore();
}

} // namespace tolm::RailButtonStyle
