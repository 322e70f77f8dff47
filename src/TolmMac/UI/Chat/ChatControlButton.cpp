/*
 * Draws and drives a square chat button whose look is worked out afresh in each paint from its
 * hover, pressed, enabled and focus state. Pointer events end in setHovering, which asks for a
 * repaint only when the value changes, and the callback given to Theme::bind asks for one too.
 * Both constructors share one setup; whether m_symbol is empty decides at paint time between the
 * line glyph and the named symbol.
 */
#include "TolmMac/UI/Chat/ChatControlButton.h"

#include "TolmMac/UI/Components/FocusRing.h"
#include "TolmMac/UI/Components/SymbolIcons.h"
#include "TolmMac/UI/Components/Theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace tolm {

ChatControlButton::ChatControlButton(ChatControlGlyph::Kind kind, const QString& accessibleName,
                                     QWidget* parent)
    : QAbstractButton(parent)
    , m_kind(kind) {
    setAccessibleName(accessibleName);
    setToolTip(accessibleName);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(34, 34);
    Theme::bind(this, [this] { update(); });
}

// The kind passed on only fills the parameter: with a non-empty symbol it is never painted, though
// kind() still returns sidebar.
ChatControlButton::ChatControlButton(const QString& symbol, double symbolSize, QFont::Weight weight,
                                     const QString& accessibleName, QWidget* parent)
    : ChatControlButton(ChatControlGlyph::Kind::sidebar, accessibleName, parent) {
    m_symbol = symbol;
    m_symbolSize = symbolSize;
    m_weight = weight;
    setProperty("symbol", symbol);
}

void ChatControlButton::setHovering(bool hovering) {
    if (hovering != m_hovering) {
        m_hovering = hovering;
        update();
    }
}

void ChatControlButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1 : 0.45);
    const QRectF square(rect());
    // Pressed counts as lit by itself, since a press from the keyboard comes without the pointer
    // over the button.
    const bool lit = m_hovering || isDown();
    // Tested before hover because a mouse press usually has both, and the selection fill has to
    // win.
    if (isDown()) {
        QPainterPath shape;
        shape.addRoundedRect(square, 8, 8);
        painter.fillPath(shape, Theme::selection());
    } else if (m_hovering) {
        QPainterPath shape;
        shape.addRoundedRect(square, 8, 8);
        painter.fillPath(shape, Theme::hover());
    }
    const QColor tint = lit ? Theme::ink() : Theme::secondary();
    if (m_symbol.isEmpty()) {
        const QRectF glyph(square.center() - QPointF(9, 9), QSizeF(18, 18));
        ChatControlGlyph::paint(painter, m_kind, glyph, tint);
    } else {
        // Centred on the button: a symbol size of 16 gives a square from 9 to 25 on both axes.
        const QSizeF side(m_symbolSize, m_symbolSize);
        SymbolIcons::paint(painter, m_symbol,
                           QRectF(square.center() - QPointF(side.width(), side.height()) / 2, side), tint,
                           m_weight);
    }
    if (hasFocus()) {
        FocusRing::paint(painter, square, 8);
    }
}

void ChatControlButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Ends here so the base class does not handle the same key again; other keys, Space among
        // them, go on to it.
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void ChatControlButton::enterEvent(QEnterEvent* event) {
    setHovering(true);
    QAbstractButton::enterEvent(event);
}

void ChatControlButton::leaveEvent(QEvent* event) {
    setHovering(false);
    QAbstractButton::leaveEvent(event);
}

} // namespace tolm
