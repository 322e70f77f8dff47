/*
 * Paints the composer's background from back to front, shadow, fill and then edge, all measured
 * from surface(), and repaints when the theme or the emphasis changes.
 */
#include "TolmMac/UI/Chat/ChatComposerBox.h"

#include "TolmMac/UI/Components/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace tolm {

namespace {

// A black shadow of opacity 0.035 blurred over 8 points, 2 down: layers that grow outwards and fade.
void paintShadow(QPainter& painter, const QRectF& surface, double radius) {
    constexpr int layers = 8;
    constexpr double opacity = 0.035;
    painter.setPen(Qt::NoPen);
    // The widest layer, 8, grows by 4 on each side and is moved down by 2, so it ends 6 below the
    // surface, within the 8 of shadowRoom.
    for (int layer = layers; layer >= 1; --layer) {
        const double spread = layer;
        QPainterPath shape;
        shape.addRoundedRect(surface.adjusted(-spread / 2, 2 - spread / 2, spread / 2, 2 + spread / 2),
                             radius + spread / 2, radius + spread / 2);
        // 255 * 0.035 * 2 / 8 is about 2.2, cut to an alpha of 2. The layers add up, so the shadow
        // is darkest where all eight overlap.
        painter.fillPath(shape, QColor(0, 0, 0, int(255 * opacity * 2 / layers)));
    }
}

} // namespace

ChatComposerBox::ChatComposerBox(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("chatComposer.box"));
    Theme::bind(this, [this] { update(); });
}

QRectF ChatComposerBox::surface() const {
    return QRectF(rect()).adjusted(0, 0, 0, -shadowRoom);
}

void ChatComposerBox::setEmphasised(bool emphasised) {
    if (emphasised != m_emphasised) {
        m_emphasised = emphasised;
        update();
    }
}

void ChatComposerBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = surface();
    paintShadow(painter, box, radius);
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    painter.fillPath(shape, Theme::raised());
    QPainterPath edge;
    edge.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.strokePath(edge, QPen(m_emphasised ? Theme::strongLine() : Theme::line(), 1));
}

} // namespace tolm
