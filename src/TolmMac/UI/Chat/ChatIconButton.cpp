/*
 * Draws a symbol in the middle of a fixed frame and leaves the clicking to QAbstractButton, adding
 * Return and Enter as keys. Changes of symbol, theme or button state end in a repaint, and
 * paintEvent reads the current values each time.
 */
#include "TolmMac/UI/Chat/ChatIconButton.h"

#include "TolmMac/UI/Components/FocusRing.h"
#include "TolmMac/UI/Components/SymbolIcons.h"

#include <QKeyEvent>
#include <QPainter>

namespace tolm {

ChatIconButton::ChatIconButton(const QString& symbol, double symbolSize, Theme::Name color, QSize frame,
                               const QString& accessibleName, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_symbolSize(symbolSize)
    , m_color(color)
    , m_frame(frame) {
    // The property mirrors m_symbol, so setSymbol has to update both.
    setProperty("symbol", symbol);
    setAccessibleName(accessibleName);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(frame);
    Theme::bind(this, [this] { update(); });
}

void ChatIconButton::setSymbol(const QString& symbol) {
    if (symbol != m_symbol) {
        m_symbol = symbol;
        setProperty("symbol", symbol);
        update();
    }
}

void ChatIconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Disabled is tested first and wins over pressed.
    painter.setOpacity(!isEnabled() ? 0.45 : isDown() ? 0.6 : 1.0);
    const QRectF area(QPointF(0, 0), QSizeF(m_symbolSize, m_symbolSize));
    // The square is moved by the distance between the centres: a 13-point symbol in a 22-point
    // frame starts at 11 - 6.5 = 4.5.
    SymbolIcons::paint(painter, m_symbol, area.translated(QRectF(rect()).center() - area.center()),
                       Theme::color(m_color));
    if (hasFocus()) {
        painter.setOpacity(1);
        FocusRing::paint(painter, QRectF(rect()), 6);
    }
}

void ChatIconButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // click() does nothing while the button is disabled.
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace tolm
