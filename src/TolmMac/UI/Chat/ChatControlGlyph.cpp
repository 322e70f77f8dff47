/*
 * Builds each icon as a path on a fixed grid, then maps that path into the caller's frame and
 * strokes it. Keeping shape and stroke apart lets one path serve frames of different sizes with
 * the same pen width.
 */
#include "TolmMac/UI/Chat/ChatControlGlyph.h"

#include <QPainter>

namespace tolm {

QPainterPath ChatControlGlyph::path(Kind kind) {
    QPainterPath path;
    switch (kind) {
    case Kind::sidebar:
        path.addRoundedRect(QRectF(3, 4, 18, 16), 3, 3);
        path.moveTo(9, 4);
        path.lineTo(9, 20);
        break;
    case Kind::newChat:
        path.moveTo(12, 5);
        path.lineTo(12, 19);
        path.moveTo(5, 12);
        path.lineTo(19, 12);
        break;
    case Kind::search:
        // The lens has its centre at 9.75 and a radius of 6.25; the handle starts about 6.7 from
        // that centre, so it meets the rim without crossing the lens.
        path.addEllipse(QRectF(3.5, 3.5, 12.5, 12.5));
        path.moveTo(14.5, 14.5);
        path.lineTo(20.5, 20.5);
        break;
    }
    return path;
}

void ChatControlGlyph::paint(QPainter& painter, Kind kind, const QRectF& frame, const QColor& color) {
    QTransform scale;
    // QTransform applies the later call to points first, so they are scaled and then moved: in an
    // 18-wide frame, grid x 12 lands at left + 9.
    scale.translate(frame.left(), frame.top());
    scale.scale(frame.width() / 24, frame.height() / 24);
    QPen pen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The path is scaled, not the painter, so the stroke keeps its width in a frame that is not square.
    painter.drawPath(scale.map(path(kind)));
    painter.restore();
}

} // namespace tolm
