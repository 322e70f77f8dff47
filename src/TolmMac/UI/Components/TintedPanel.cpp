/*
 * Paints a rounded panel from a Look, resolving its theme colours in each paint, so setLook and a
 * change of look only have to ask for a repaint.
 */
#include "TolmMac/UI/Components/TintedPanel.h"

#include <QPainter>
#include <QPainterPath>

namespace tolm {

TintedPanel::TintedPanel(Look look, QWidget* parent)
    : QWidget(parent)
    , m_look(look) {
    Theme::bind(this, [this] { update(); });
}

void TintedPanel::setLook(const Look& look) {
    m_look = look;
    update();
}

void TintedPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half of the 1 wide outline falls outside the path, so this inset keeps it within the widget.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = Theme::color(m_look.fill);
    // The opacity multiplies the colour's own alpha: 0.5 at opacity 0.2 gives 0.1.
    fill.setAlphaF(fill.alphaF() * m_look.fillOpacity);
    painter.setBrush(fill);
    if (m_look.border) {
        QColor border = Theme::color(*m_look.border);
        border.setAlphaF(border.alphaF() * m_look.borderOpacity);
        painter.setPen(QPen(border, 1));
    } else {
        painter.setPen(Qt::NoPen);
    }
    painter.drawRoundedRect(area, m_look.cornerRadius, m_look.cornerRadius);
}

} // namespace tolm
