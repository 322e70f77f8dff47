/*
 * Strokes a translucent outline, saving and restoring the painter's state around it.
 */
#include "TolmMac/UI/Components/FocusRing.h"

#include "TolmMac/UI/Components/Theme.h"

#include <QPainter>

namespace tolm::FocusRing {

void paint(QPainter& painter, const QPainterPath& shape) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ring = Theme::accent();
    ring.setAlphaF(0.75f);
    painter.strokePath(shape, QPen(ring, 2));
    painter.restore();
}

void paint(QPainter& painter, const QRectF& rect, double radius) {
    QPainterPath shape;
    // The pen is 2 wide and centred on the path, so an inset of 1 puts its outer edge on the
    // rectangle.
    shape.addRoundedRect(rect.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    paint(painter, shape);
}

} // namespace tolm::FocusRing
