#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <array>

namespace tolm {

// The brand mark: three rounded triangles laid out in a design box 214 wide and 192 tall.
class TolmMarkGeometry {
public:
    using Triangle = std::array<QPointF, 3>;

    static constexpr double designWidth = 214;
    static constexpr double designHeight = 192;
    static constexpr double cornerRadius = 16;

    // Top, lower left, lower right; some corners lie outside the box, the rounded outline touches its edges.
    static const std::array<Triangle, 3>& triangles();

    // The chosen triangles (indices 0 to 2; others are ignored) with the design box scaled to fit the
    // rectangle and centred in it.
    static QPainterPath path(const QRectF& rect, const QList<int>& parts = {0, 1, 2});

    // One closed rounded triangle: from the midpoint of the third and first point, a tangent arc at each
    // point.
    static QPainterPath roundedTriangle(const Triangle& points, double radius);
};

} // namespace tolm
