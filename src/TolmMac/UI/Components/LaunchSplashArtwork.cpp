/*
 * Paints one frame of the launch splash from the size, the elapsed time and a `reveal` that
 * dissolves it from 0 to 1. No animation state is kept between calls, so any moment can be drawn
 * by itself. `draw` layers the backdrop, a mosaic of triangles, a glow, the mark and the word
 * beneath it; the mark flies together from pieces and is then cross-faded into its finished path.
 * Reduced motion skips mosaic and glow and only fades the finished mark and word.
 */
#include "TolmMac/UI/Components/LaunchSplashArtwork.h"

#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/TolmMarkGeometry.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace tolm {

namespace {

constexpr double tileWidth = 119.62;

struct Grid {
    double tileSize;
    int rows;
    int columns;
};

// The tile grows with the area, but never below 58, which limits the count in small windows. For
// 1600 by 920 it is 80, giving 13 rows and 41 columns.
Grid gridFor(const QSizeF& size) {
    const double tileSize = std::max(std::sqrt(size.width() * size.height() / 230.0), 58.0);
    return {tileSize, int(size.height() / (0.89 * tileSize)) + 1, int(size.width() / (tileSize / 2)) + 1};
}

double fract(double x) {
    return x - std::floor(x);
}

QColor opaque(double red, double green, double blue) {
    return QColor::fromRgbF(float(std::clamp(red, 0.0, 1.0)), float(std::clamp(green, 0.0, 1.0)),
                            float(std::clamp(blue, 0.0, 1.0)));
}

} // namespace

QColor LaunchSplashArtwork::background() {
    return QColor(6, 9, 11);
}

QColor LaunchSplashArtwork::porcelain() {
    return QColor(241, 242, 239);
}

const QPainterPath& LaunchSplashArtwork::tile() {
    // The corners lie around the origin, so `mosaic` can turn a tile half round almost in place.
    // The path is built once and shared.
    static const QPainterPath path =
        roundedTriangle({QPointF(0, -70.73), QPointF(59.81, 36), QPointF(-59.81, 36)}, 16);
    return path;
}

double LaunchSplashArtwork::smoothstep(double x) {
    // NaN would pass through the clamp, so it is read as 0.
    const double c = std::isnan(x) ? 0.0 : std::clamp(x, 0.0, 1.0);
    return c * c * (3 - 2 * c);
}

QPainterPath LaunchSplashArtwork::roundedTriangle(const std::array<QPointF, 3>& points, double radius) {
    return TolmMarkGeometry::roundedTriangle(points, radius);
}

// An upper bound that must follow the loops in `mosaic`: they run from -1 to the count inclusive,
// two more than the count each way. For 1600 by 920 that is 15 * 43 = 645.
int LaunchSplashArtwork::maximumTiles(const QSizeF& size) {
    const Grid grid = gridFor(size);
    return (grid.rows + 2) * (grid.columns + 2);
}

void LaunchSplashArtwork::draw(QPainter& painter, const QSizeF& size, double elapsed, double reveal,
                               bool reducedMotion) {
    painter.setRenderHint(QPainter::Antialiasing);
    const double e = smoothstep(reveal);
    const double fade = 1 - e;
    const QPointF centre(size.width() * 0.5, size.height() * 0.45);

    painter.save();
    // With motion the backdrop is gone at a reveal of 0.55, while the mark is still fading.
    painter.setOpacity(reducedMotion ? fade : 1 - smoothstep(reveal / 0.55));
    painter.fillRect(QRectF(QPointF(0, 0), size), background());
    painter.restore();

    double markWidth = 100;
    if (!reducedMotion) {
        mosaic(painter, size, centre, elapsed, reveal);
        // Nothing is drawn while it is wholly transparent: the large gradient would still be rasterised,
        // on worker threads started for it.
        const double glowOpacity = smoothstep(elapsed - 0.8) * fade;
        if (glowOpacity > 0) {
            painter.save();
            painter.setOpacity(glowOpacity);
            QRadialGradient glow(centre, 210);
            QColor inner(143, 176, 207);
            inner.setAlphaF(0.12f);
            QColor outer = inner;
            outer.setAlphaF(0);
            glow.setColorAt(0, inner);
            glow.setColorAt(1, outer);
            painter.setPen(Qt::NoPen);
            painter.setBrush(glow);
            painter.drawEllipse(centre, 210.0, 210.0);
            painter.restore();
        }
        markWidth = (1 - 0.16 * e) * 142;
    }
    const double markHeight = markWidth * TolmMarkGeometry::designHeight / TolmMarkGeometry::designWidth;
    const QRectF markRect(centre.x() - markWidth / 2, centre.y() - markHeight / 2, markWidth, markHeight);

    double word = 1;
    painter.save();
    painter.setOpacity(fade);
    if (reducedMotion) {
        painter.fillPath(TolmMarkGeometry::path(markRect), porcelain());
    } else {
        assembledMark(painter, markRect, elapsed);
        word = smoothstep((elapsed - 1.35) / 0.45);
    }
    painter.restore();

    if (fade * word <= 0) {
        return;
    }
    // The word starts 7 lower and rises into place while it fades in, from 1.35 to 1.8.
    const double rise = reducedMotion ? 0 : (1 - smoothstep((elapsed - 1.35) / 0.45)) * 7;
    painter.save();
    painter.setOpacity(fade * word);
    const QFont font = Fonts::rounded(28, QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(porcelain());
    const QString text = QStringLiteral("Tolm");
    const QFontMetricsF metrics(font);
    const QPointF middle(centre.x(), centre.y() + markHeight / 2 + 38 + rise);
    const QRectF box = metrics.tightBoundingRect(text);
    // Text is drawn from its baseline, so the centre of its inked box is subtracted to put the
    // visible letters, not the line height, on `middle`.
    painter.drawText(QPointF(middle.x() - metrics.horizontalAdvance(text) / 2, middle.y() - box.center().y()),
                     text);
    painter.restore();
}

void LaunchSplashArtwork::mosaic(QPainter& painter, const QSizeF& size, const QPointF& centre, double elapsed,
                                 double reveal) {
    const Grid grid = gridFor(size);
    const double rowStep = 0.89 * grid.tileSize;
    const double columnStep = grid.tileSize / 2;
    // The centre sits at 45% of the height, so the bottom corners are furthest away and get a
    // distance of 1. The minimum of 1 avoids dividing by zero for an empty size.
    const double distanceScale = std::max(std::hypot(size.width() * 0.5, size.height() * 0.55), 1.0);
    const double wave = (elapsed - 1.35) * 1.6;
    const double tileScale = grid.tileSize / tileWidth * 0.94;
    const QPainterPath& shape = tile();
    for (int row = -1; row <= grid.rows; ++row) {
        const double y = row * rowStep;
        for (int column = -1; column <= grid.columns; ++column) {
            const double x = column * columnStep;
            const double d = std::hypot(x - centre.x(), y - centre.y()) / distanceScale;
            // Both effects spread outwards. A tile at the centre appears from 0.05 to 0.85 and one
            // at distance 1 from 0.35 to 1.15; they leave over reveals of 0 to 0.6 and 0.28 to
            // 0.88.
            const double appear = smoothstep((elapsed - (0.05 + 0.3 * d)) / 0.8);
            const double leave = smoothstep((reveal - 0.28 * d) / 0.6);
            if (appear <= 0 || leave >= 1) {
                continue;
            }
            // Derived from row and column alone, so a tile keeps its noise from frame to frame
            // without anything being stored.
            const double noise = fract(std::sin((113.0 * row + 37.0 * column) * 127.1 + 311.7) * 43758.5453);
            const double pulse = std::exp(-std::pow((d - wave) / 0.13, 2));
            painter.save();
            painter.setOpacity(appear * (1 - leave));
            painter.translate(x + (x - centre.x()) * (1 - appear) * 0.15,
                              y + (y - centre.y()) * (1 - appear) * 0.15 + 18 * leave);
            // Odd tiles point down to fill the gaps between the others. The test is against 0
            // because the remainder is -1 for a negative odd sum.
            const double turn =
                ((row + column) % 2 != 0 ? std::numbers::pi : 0.0) + (noise - 0.5) * (1 - appear);
            painter.rotate(turn * 180 / std::numbers::pi);
            painter.scale(tileScale * (1 - leave), tileScale);
            const double brightness = 0.035 + 0.035 * noise + 0.045 * (1 - d) + 0.055 * pulse;
            painter.fillPath(shape, opaque(0.68 * brightness, 0.91 * brightness, 1.15 * brightness));
            painter.restore();
        }
    }
}

void LaunchSplashArtwork::assembledMark(QPainter& painter, const QRectF& rect, double elapsed) {
    const double k = rect.width() / TolmMarkGeometry::designWidth;
    const double settle = smoothstep((elapsed - 1.4) * 4);
    // `setOpacity` replaces the current value rather than multiplying it, so the fade set by
    // `draw` is kept here and multiplied in by hand.
    const double base = painter.opacity();
    if (settle < 1) {
        for (int i = 0; i < 3; ++i) {
            const auto& triangle = TolmMarkGeometry::triangles()[std::size_t(i)];
            std::array<QPointF, 3> p;
            for (std::size_t j = 0; j < 3; ++j) {
                p[j] = QPointF(rect.left() + k * triangle[j].x(), rect.top() + k * triangle[j].y());
            }
            // The midpoints of the sides cut the triangle into four of half the size, three at the
            // corners and one in the middle.
            const QPointF m01 = (p[0] + p[1]) / 2;
            const QPointF m12 = (p[1] + p[2]) / 2;
            const QPointF m20 = (p[2] + p[0]) / 2;
            const std::array<std::array<QPointF, 3>, 4> pieces{{
                {p[0], m01, m20},
                {m01, p[1], m12},
                {m20, m12, p[2]},
                {m01, m12, m20},
            }};
            // At full colour this is 0.945, 0.949, 0.937, which is `porcelain` over 255, so the
            // pieces blend into the finished mark.
            const double colour = smoothstep((elapsed - (0.8 + 0.12 * i)) / 0.55);
            const QColor fill = opaque(0.38 + 0.565 * colour, 0.48 + 0.469 * colour, 0.57 + 0.367 * colour);
            const double direction = i * 2 * std::numbers::pi / 3 - std::numbers::pi / 2;
            for (int j = 0; j < 4; ++j) {
                const int g = 4 * i + j;
                // The twelve pieces start 0.035 apart. The last, 11, travels from 0.505 to 1.405,
                // so it lands just as `settle` begins at 1.4.
                const double progress = smoothstep((elapsed - (0.12 + 0.035 * g)) / 0.9);
                const double phi = direction + 0.16 * j;
                const double u = 1 - progress;
                painter.save();
                painter.setOpacity(base * (1 - settle) * smoothstep(4 * progress));
                // Each triangle's pieces come from their own side, a third of a turn apart, and
                // the offset shrinks to nothing as `progress` reaches 1.
                painter.translate(std::cos(phi) * u * 160, std::sin(phi) * u * 120);
                painter.fillPath(roundedTriangle(pieces[std::size_t(j)], 8 * k), fill);
                painter.restore();
            }
        }
    }
    if (settle > 0) {
        painter.save();
        painter.setOpacity(base * settle);
        painter.fillPath(TolmMarkGeometry::path(rect), porcelain());
        painter.restore();
    }
}

} // namespace tolm
