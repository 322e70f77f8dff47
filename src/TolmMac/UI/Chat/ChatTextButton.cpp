/*
 * Paints a text-only button that is sized to its text plus padding. The size hint and the painting
 * use the same font and padding, so the text fits the box it is centred in, and a theme change
 * only needs a repaint.
 */
#include "TolmMac/UI/Chat/ChatTextButton.h"

#include "TolmMac/UI/Components/FocusRing.h"
#include "TolmMac/UI/Components/Fonts.h"

#include <QKeyEvent>
#include <QPainter>

namespace tolm {

ChatTextButton::ChatTextButton(const QString& text, double pixelSize, Theme::Name color, QMargins padding,
                               QWidget* parent)
    : QAbstractButton(parent)
    , m_color(color)
    , m_padding(padding) {
    setText(text);
    setAccessibleName(text);
    setFont(Fonts::text(pixelSize));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Theme::bind(this, [this] { update(); });
}

QSize ChatTextButton::sizeHint() const {
    // A text 80 wide and 15 high with padding 6, 4, 6, 4 gives 84 by 17, then 96 by 25.
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text()) + 4, metrics.height() + 2).grownBy(m_padding);
}

void ChatTextButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Disabled is tested first, so its fading wins over the pressed one.
    painter.setOpacity(!isEnabled() ? 0.45 : isDown() ? 0.6 : 1.0);
    painter.setPen(Theme::color(m_color));
    painter.setFont(font());
    painter.drawText(QRectF(rect()).marginsRemoved(m_padding), Qt::AlignCenter, text());
    if (hasFocus()) {
        // The ring is drawn at full strength even on a faded button.
        painter.setOpacity(1);
        FocusRing::paint(painter, QRectF(rect()), 6);
    }
}

void ChatTextButton::keyPressEvent(QKeyEvent* event) {
    // Space is left to the base class, which presses and releases the button with it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace tolm
