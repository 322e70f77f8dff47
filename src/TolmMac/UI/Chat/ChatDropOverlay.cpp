/*
 * Paints a hint over the whole widget: a rounded, nearly opaque box with a dashed edge, and a
 * symbol and a line of text centred in it as one group. It keeps no drag state of its own, so
 * showing and hiding it is up to its owner. Font, text and colours are read at each paint.
 */
#include "TolmMac/UI/Chat/ChatDropOverlay.h"

#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/SymbolIcons.h"
#include "TolmMac/UI/Components/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace tolm {

namespace {

constexpr double lineWidth = 1.5;
constexpr double symbolSize = 15;
constexpr double symbolGap = 6;

} // namespace

ChatDropOverlay::ChatDropOverlay(double radius, QWidget* parent)
    : QWidget(parent)
    , m_radius(radius) {
    setObjectName(QStringLiteral("chatComposer.dropOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(Fonts::text(13, QFont::Medium));
    Theme::bind(this, [this] { update(); });
}

QString ChatDropOverlay::text() const {
    return tr("Drop files or images");
}

void ChatDropOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A stroke straddles its path, so the box is inset by half the line width, 0.75, to keep the
    // outer half of the dashes inside the widget.
    const QRectF box = QRectF(rect()).adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
    QPainterPath shape;
    shape.addRoundedRect(box, m_radius, m_radius);
    QColor fill = Theme::raised();
    fill.setAlphaF(0.96f);
    painter.fillPath(shape, fill);
    QPen dashes(Theme::accent(), lineWidth);
    // Dash lengths are in pen widths: 6 on, 4 off.
    dashes.setDashPattern({6 / lineWidth, 4 / lineWidth});
    painter.strokePath(shape, dashes);

    const QFontMetricsF metrics(font());
    const double textWidth = metrics.horizontalAdvance(text());
    const double width = symbolSize + symbolGap + textWidth;
    // Left end of the symbol and text group, at mid-height: with text 120 wide the group is 15 + 6
    // + 120 = 141, so it starts 70.5 left of the centre.
    const QPointF start(box.center().x() - width / 2, box.center().y());
    SymbolIcons::paint(painter, QStringLiteral("arrow.down.doc"),
                       QRectF(start.x(), start.y() - symbolSize / 2, symbolSize, symbolSize), Theme::accent(),
                       QFont::Medium);
    painter.setPen(Theme::accent());
    // The extra 1 gives the text slack beyond its measured width; the centring above does not
    // count it.
    painter.drawText(QRectF(start.x() + symbolSize + symbolGap, box.top(), textWidth + 1, box.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
}

} // namespace tolm
