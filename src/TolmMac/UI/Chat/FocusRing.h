#pragma once

#include <QPainterPath>
#include <QRectF>

class QPainter;

// The keyboard focus mark of the chat views' own controls, in the theme's accent colour.
namespace tolm::FocusRing {

void paint(QPainter& painter, const QPainterPath& shape);
void paint(QPainter& painter, const QRectF& rect, double cornerRadius);

} // namespace tolm::FocusRing
