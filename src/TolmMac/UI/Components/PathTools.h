#pragma once

#include <QPainterPath>
#include <QPointF>

namespace tolm::PathTools {

// From the path's current point: a straight line to where the circle of the radius touches the line towards
// the corner, then the arc along that circle to where it touches the line from the corner to next. Points in
// a straight line (or a zero radius) give a plain line to the corner.
void addTangentArc(QPainterPath& path, const QPointF& corner, const QPointF& next, double radius);

} // namespace tolm::PathTools
