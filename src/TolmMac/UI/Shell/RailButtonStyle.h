#pragma once

class QPainter;
class QRectF;

namespace tolm::RailButtonStyle {

// The 38-point rounded plate behind a rail button: the selection fill while selected or pressed, else the
// hover fill under the pointer, and the accent ring while it has keyboard focus.
void paintPlate(QPainter& painter, const QRectF& bounds, bool selected, bool hovering, bool focused);

} // namespace tolm::RailButtonStyle
