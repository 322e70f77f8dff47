/*
 * Strokes a translucent accent outline around a shape and restores the painter's state afterwards;
 * the rectangle form builds a rounded path and passes it on.
 */
#include "TolmMac/UI/Chat/FocusRing.h"

#include "TolmMac/UI/Components/Theme.h"

#include <QPainter>

namespace tolm::FocusRing {

void paint(QPainter& painter, const QPainterPath& shape) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(0.75);
    painter.strokePath(shape, QPen(Theme::accent(), 2));
    painter.restore();
}

void paint(QPainter& painter, const QRectF& rect, double cornerRadius) {
    QPainterPath shape;
    // Half of the 2-wide pen falls outside the path, so insetting by 1 keeps the ring within the
    // rectangle.
    shape.addRoundedRect(rect.adjusted(1, 1, -1, -1), cornerRadius, cornerRadius);
    paint(painter, shape);
}

} // namespace tolm::FocusRing
