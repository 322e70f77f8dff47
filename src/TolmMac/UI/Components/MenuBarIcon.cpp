/*
 * Draws the icon into a transparent image in point coordinates, which the device pixel ratio
 * scales to pixels: at 1.5 the image is 27 by 24 pixels. With a badge the mark shrinks to make
 * room for the dot.
 */
#include "TolmMac/UI/Components/MenuBarIcon.h"

#include "TolmMac/UI/Components/TolmMarkGeometry.h"

#include <QPainter>

#include <cmath>

namespace tolm {

QImage MenuBarIcon::image(bool badge, const QColor& color, qreal devicePixelRatio) {
    QImage image(int(std::ceil(width * devicePixelRatio)), int(std::ceil(height * devicePixelRatio)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF drawing(0, 0, width, height);
    const QRectF markRect = badge ? QRectF(0, 1, 15, 13.5) : QRectF(1, 1, 16, 14);
    QPainterPath mark = TolmMarkGeometry::path(markRect);
    mark.setFillRule(Qt::WindingFill);
    painter.fillPath(mark, color);
    if (badge) {
        // Erases a 7 point circle first, so a clear ring of about 1 point parts the dot from the
        // mark.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawEllipse(QRectF(drawing.right() - 7, 0, 7, 7));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setBrush(color);
        painter.drawEllipse(QRectF(drawing.right() - 5.5, 1.5, 4.5, 4.5));
    }
    return image;
}

} // namespace tolm
