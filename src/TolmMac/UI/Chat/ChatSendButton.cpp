/*
 * Draws and drives a round button that either sends or stops. The two flags given to setState
 * decide the enabled state, the texts and the symbol, and the painting reads the same flags, so
 * they change only together. A running reply takes precedence: with both flags set the button
 * stops.
 */
#include "TolmMac/UI/Chat/ChatSendButton.h"

#include "TolmMac/UI/Components/SymbolIcons.h"
#include "TolmMac/UI/Components/Theme.h"

#include <QKeyEvent>
#include <QPainter>

namespace tolm {

ChatSendButton::ChatSendButton(QWidget* parent)
    : QAbstractButton(parent) {
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    Theme::bind(this, [this] { update(); });
    // Makes the members differ from the arguments of the next call, which would otherwise return
    // early and leave the button enabled and without name, tooltip and symbol.
    m_canSend = true;
    setState(false, false);
}

void ChatSendButton::setState(bool sending, bool canSend) {
    if (sending == m_sending && canSend == m_canSend) {
        return;
    }
    m_sending = sending;
    m_canSend = canSend;
    setEnabled(sending || canSend);
    setAccessibleName(sending ? tr("Stop reply") : tr("Send message"));
    setToolTip(sending ? tr("Stop reply") : tr("Send · Return (Shift-Return adds a new line)"));
    setProperty("symbol", symbol());
    update();
}

QString ChatSendButton::symbol() const {
    return m_sending ? QStringLiteral("stop.fill") : QStringLiteral("arrow.up");
}

void ChatSendButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = Theme::ink();
    if (!active()) {
        fill = Theme::secondary();
        fill.setAlphaF(0.25f);
    } else if (isDown()) {
        fill.setAlphaF(0.8f);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const QRectF circle(rect());
    painter.drawEllipse(circle);
    const QRectF glyph(0, 0, 13, 13);
    // The glyph is moved so that both centres meet: in the 32 wide circle the 13 wide glyph starts
    // at 9.5.
    SymbolIcons::paint(painter, symbol(), glyph.translated(circle.center() - glyph.center()), Theme::raised(),
                       QFont::DemiBold);
    if (hasFocus()) {
        QColor ring = Theme::accent();
        ring.setAlphaF(0.75f);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ring, 2));
        // A pen 2 wide covers 1 on either side of its path, so the path is inset by 1 to keep the
        // ring inside the widget.
        painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
    }
}

void ChatSendButton::keyPressEvent(QKeyEvent* event) {
    // The base class presses on Space; Return and Enter are added here. A disabled button ignores
    // click().
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace tolm
