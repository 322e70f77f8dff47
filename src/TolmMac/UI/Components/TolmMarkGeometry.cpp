/*
 * Turns a fixed table of triangle corners into the mark's outline: path maps the chosen triangles
 * into the target rectangle, and roundedTriangle rounds each one.
 */
#include "TolmMac/UI/Components/TolmMarkGeometry.h"

#include "TolmMac/UI/Components/PathTools.h"

#include <algorithm>

namespace tolm {

const std::array<TolmMarkGeometry::Triangle, 3>& TolmMarkGeometry::triangles() {
    static const std::array<Triangle, 3> table{{
        {QPointF(107.5, -16.73), QPointF(167.31, 90), QPointF(47.69, 90)},
        {QPointF(48.5, 85.27), QPointF(108.31, 192), QPointF(-11.31, 192)},
        {QPointF(165.5, 85.27), QPointF(225.31, 192), QPointF(105.69, 192)},
    }};
    return table;
}

QPainterPath TolmMarkGeometry::roundedTriangle(const Triangle& points, double radius) {
    QPainterPath path;
    // Starting in the middle of an edge leaves a straight run before the first arc; closing the
    // path draws the other half of that edge.
    path.moveTo((points[2] + points[0]) / 2);
    PathTools::addTangentArc(path, points[0], points[1], radius);
    PathTools::addTangentArc(path, points[1], points[2], radius);
    PathTools::addTangentArc(path, points[2], points[0], radius);
    path.closeSubpath();
    return path;
}

QPainterPath TolmMarkGeometry::path(const QRectF& rect, const QList<int>& parts) {
    // The smaller ratio keeps the whole box inside. A rectangle of 428 by 192 gives min(2, 1) = 1,
    // so the mark is 214 wide with 107 free on each side.
    const double scale = std::min(rect.width() / designWidth, rect.height() / designHeight);
    const QPointF origin(rect.center().x() - designWidth * scale * 0.5,
                         rect.center().y() - designHeight * scale * 0.5);
    QPainterPath path;
    for (int index = 0; index < int(triangles().size()); ++index) {
        if (!parts.contains(index)) {
            continue;
        }
        Triangle mapped;
        for (std::size_t corner = 0; corner < 3; ++corner) {
            mapped[corner] = origin + triangles()[std::size_t(index)][corner] * scale;
        }
        // The radius scales with the corners, so the shape is the same at every size.
        path.addPath(roundedTriangle(mapped, cornerRadius * scale));
    }
    return path;
}

} // namespace tolm
