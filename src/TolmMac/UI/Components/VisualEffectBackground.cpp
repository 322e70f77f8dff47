/*
 * Fills the whole widget with one theme colour, looked up in each paint, so a new fill or look
 * needs only a repaint.
 */
#include "TolmMac/UI/Components/VisualEffectBackground.h"

#include <QPainter>

namespace tolm {

VisualEffectBackground::VisualEffectBackground(Theme::Name fill, QWidget* parent)
    : QWidget(parent)
    , m_fill(fill) {
    Theme::bind(this, [this] { update(); });
}

void VisualEffectBackground::setFill(Theme::Name fill) {
    m_fill = fill;
    update();
}

void VisualEffectBackground::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::color(m_fill));
}

} // namespace tolm
