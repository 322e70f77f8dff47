/*
 * Rounds a corner of a painter path by finding the two tangent points and the circle's centre from
 * unit vectors that leave the corner.
 */
#include "TolmMac/UI/Components/PathTools.h"

#include <QLineF>

#include <cmath>
#include <numbers>

namespace tolm::PathTools {

namespace {

// A vector of zero length gives a null point, which addTangentArc checks for to catch coinciding
// points.
QPointF unit(const QPointF& vector) {
    const double length = std::hypot(vector.x(), vector.y());
    return length > 0 ? vector / length : QPointF();
}

double degreesOf(const QPointF& centre, const QPointF& point) {
    // Qt counts angles anticlockwise on screen, with y pointing down.
    return std::atan2(-(point.y() - centre.y()), point.x() - centre.x()) * 180.0 / std::numbers::pi;
}

} // namespace

void addTangentArc(QPainterPath& path, const QPointF& corner, const QPointF& next, double radius) {
    const QPointF start = path.currentPosition();
    const QPointF toStart = unit(start - corner);
    const QPointF toNext = unit(next - corner);
    // Rounding can push the product just past 1, where acos would give NaN.
    const double cosine = std::clamp(QPointF::dotProduct(toStart, toNext), -1.0, 1.0);
    const double angle = std::acos(cosine);
    if (radius <= 0 || toStart.isNull() || toNext.isNull() || angle < 1e-9 ||
        std::numbers::pi - angle < 1e-9) {
        path.lineTo(corner);
        return;
    }
    // For a right angle and radius 10, the tangent points lie 10 from the corner and the centre
    // about 14.14 along the bisector.
    const double reach = radius / std::tan(angle / 2);
    const QPointF first = corner + toStart * reach;
    const QPointF second = corner + toNext * reach;
    const QPointF centre = corner + unit(toStart + toNext) * (radius / std::sin(angle / 2));
    path.lineTo(first);
    const double startAngle = degreesOf(centre, first);
    double sweep = degreesOf(centre, second) - startAngle;
    // Brings the sweep to the short way round: from 170 to -170 degrees the difference is -340,
    // which becomes 20.
    while (sweep > 180) {
        sweep -= 360;
    }
    while (sweep < -180) {
        sweep += 360;
    }
    path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), startAngle, sweep);
}

} // namespace tolm::PathTools
