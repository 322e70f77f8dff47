/*
 * Shows a single tinted symbol as a clickable button, leaving presses, clicks and keys to
 * QAbstractButton. The colour is kept as a theme name and looked up at each paint, so a theme
 * change needs only the repaint that Theme::bind() arranges. Pressing dims the symbol, and focus
 * adds a ring around the whole button.
 */
#include "TolmMac/UI/Components/SymbolButton.h"

#include "TolmMac/UI/Components/FocusRing.h"
#include "TolmMac/UI/Components/PlainToolTip.h"
#include "TolmMac/UI/Components/SymbolIcons.h"

#include <QPainter>

#include <cmath>

namespace tolm {

SymbolButton::SymbolButton(const QString& symbol, double pixelSize, Theme::Name color,
                           const QString& accessibleName, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_size(pixelSize)
    , m_color(color) {
    setProperty("symbol", symbol);
    // There is no button text to read out, so this name is all that describes the action; the
    // tooltip shows the same words.
    setAccessibleName(accessibleName);
    setPlainToolTip(this, accessibleName);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Theme::bind(this, [this] { update(); });
}

// The weight changes line widths and not the size, so the layout need not be told.
void SymbolButton::setWeight(QFont::Weight weight) {
    m_weight = weight;
    update();
}

QSize SymbolButton::sizeHint() const {
    // A little room around the picture so that it is easy to hit.
    const int side = int(std::ceil(m_size)) + 8;
    return QSize(side, side);
}

void SymbolButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(isDown() ? 0.6 : 1.0);
    // The symbol keeps its exact size and is centred in the widget: 13 pixels in a button of 21 is
    // moved by 4 each way.
    const QRectF area(QPointF(0, 0), QSizeF(m_size, m_size));
    SymbolIcons::paint(painter, m_symbol, area.translated(QRectF(rect()).center() - area.center()),
                       Theme::color(m_color), m_weight);
    if (hasFocus()) {
        // A pressed button has lowered the opacity, which would dim the ring too.
        painter.setOpacity(1.0);
        painter.setRenderHint(QPainter::Antialiasing);
        FocusRing::paint(painter, QRectF(rect()), 6);
    }
}

} // namespace tolm
