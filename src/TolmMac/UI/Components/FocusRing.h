#pragma once

#include <QPainterPath>

class QPainter;

namespace tolm::FocusRing {

// Draws the keyboard focus ring, in the theme's accent, just inside the shape.
void paint(QPainter& painter, const QPainterPath& shape);
// The same for a rounded rectangle.
void paint(QPainter& painter, const QRectF& rect, double radius);

} // namespace tolm::FocusRing
