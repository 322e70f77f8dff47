#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <array>

class QPainter;

namespace tolm {

// The launch splash drawn from time alone: a mosaic of triangular tiles that light up from the centre, the
// brand mark assembling from twelve pieces, and the word mark rising under it. Its colours are its own.
class LaunchSplashArtwork {
public:
    static QColor background();
    static QColor porcelain();
    // One tile: a triangle of the mark with its reference point inside it.
    static const QPainterPath& tile();

    static double smoothstep(double x);

    // elapsed: seconds since the splash started; reveal: the opening's progress, 0 to 1.
    static void draw(QPainter& painter, const QSizeF& size, double elapsed, double reveal,
                     bool reducedMotion);
    static void mosaic(QPainter& painter, const QSizeF& size, const QPointF& centre, double elapsed,
                       double reveal);
    static void assembledMark(QPainter& painter, const QRectF& rect, double elapsed);
    static QPainterPath roundedTriangle(const std::array<QPointF, 3>& points, double radius);

    // The largest number of tiles the mosaic draws for a size.
    static int maximumTiles(const QSizeF& size);
};

} // namespace tolm
