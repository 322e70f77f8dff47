/*
 * Paints the band behind a row of figures; the figures themselves are child widgets laid out on
 * top.
 */
#include "TolmMac/UI/Settings/FigureStrip.h"

#include "TolmMac/UI/Components/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace tolm {

namespace {
constexpr double cornerRadius = 14;
}

FigureStrip::FigureStrip(QWidget* parent)
    : QWidget(parent) {}

void FigureStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, the 1-wide pen fills whole pixels: at width 100 the right edge runs at 99.5
    // and covers 99 to 100.
    const QRectF inside = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(inside, cornerRadius, cornerRadius);
    painter.fillPath(shape, Theme::raised());
    painter.setPen(QPen(Theme::line(), 1));
    painter.drawPath(shape);
}

} // namespace tolm
