/*
 * Draws one row of the history as a checkable button: fill, optional symbol, optional pin, then
 * the title in the width that is left. The setters store state and ask for a repaint, and
 * paintEvent works out the whole arrangement from it. The checked state is set from setSelected,
 * not by clicks, so the owner must call that when the open chat changes.
 */
#include "TolmMac/UI/Chat/ChatHistoryButton.h"

#include "TolmMac/UI/Components/AssistiveToggle.h"
#include "TolmMac/UI/Components/FocusRing.h"
#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/SymbolIcons.h"
#include "TolmMac/UI/Components/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace tolm {

namespace {

constexpr int horizontalPadding = 10;
constexpr int verticalPadding = 9;
constexpr int symbolGap = 8;

} // namespace

ChatHistoryButton::ChatHistoryButton(const QString& title, const QString& symbol, double pixelSize,
                                     QWidget* parent)
    : HoverRow(parent)
    , m_symbol(symbol) {
    // Needed for setSelected: Qt ignores setChecked on a button that is not checkable.
    setCheckable(true);
    setFont(Fonts::text(pixelSize));
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setTitle(title);
    AssistiveToggle::actsAsClick(*this, [this] { return m_selected; });
    Theme::bind(this, [this] { update(); });
}

void ChatHistoryButton::setTitle(const QString& title) {
    if (title != text()) {
        // A chat's title is the user's own text: an "&" in it makes no Alt shortcut.
        const QKeySequence kept = shortcut();
        // QAbstractButton::setText replaces the shortcut with whatever it derives from the text,
        // even with none, so the earlier one is saved before and put back after.
        setText(title);
        setShortcut(kept);
        setAccessibleName(title);
        update();
    }
}

void ChatHistoryButton::setPinned(bool pinned) {
    if (pinned != m_pinned) {
        m_pinned = pinned;
        update();
    }
}

// m_selected is set first because setChecked emits toggled at once, and a listener that calls
// selected() should get the new value.
void ChatHistoryButton::setSelected(bool selected) {
    m_selected = selected;
    setChecked(selected);
}

// The width does not depend on the title, which is elided instead. The height does follow the
// font: a line height of 17 gives 17 + 2 * 9 = 35.
QSize ChatHistoryButton::sizeHint() const {
    const QFontMetrics metrics(font());
    return {120, metrics.height() + 2 * verticalPadding};
}

QSize ChatHistoryButton::minimumSizeHint() const {
    return {40, sizeHint().height()};
}

void ChatHistoryButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1 : 0.45);
    const QRectF area(rect());
    // One fill serves three states; the checked colour wins, so hovering over the open chat does
    // not change its fill.
    if (isChecked() || hovered() || isDown()) {
        QPainterPath shape;
        shape.addRoundedRect(area, 7, 7);
        painter.fillPath(shape, isChecked() ? Theme::selection() : Theme::hover());
    }
    QRectF content = area.adjusted(horizontalPadding, 0, -horizontalPadding, 0);
    // pixelSize() is -1 for a font sized in points; 14 stands in then, so the symbol keeps a
    // usable size.
    const double size = font().pixelSize() > 0 ? font().pixelSize() : 14;
    if (!m_symbol.isEmpty()) {
        const QRectF symbol(content.left(), area.center().y() - size / 2, size, size);
        SymbolIcons::paint(painter, m_symbol, symbol, Theme::ink());
        content.setLeft(symbol.right() + symbolGap);
    }
    if (m_pinned) {
        // A 9-point pin stands 9 points tall; the drawing fills three quarters of its square.
        const QRectF pin(content.right() - 12, area.center().y() - 6, 12, 12);
        SymbolIcons::paint(painter, QStringLiteral("pin.fill"), pin, Theme::tertiary());
        // The pin and its gap take 18 from the title: in a row 200 wide the content ends at 190,
        // the pin starts at 178 and the text must stop at 172.
        content.setRight(pin.left() - 6);
    }
    painter.setFont(font());
    painter.setPen(Theme::ink());
    // Measured only after the symbol and the pin have taken their share, so a long title never
    // runs under the pin.
    const QString shown = QFontMetrics(font()).elidedText(text(), Qt::ElideRight, int(content.width()));
    painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter, shown);
    if (hasFocus()) {
        // Undoes the fading set above, so the ring is drawn at full strength.
        painter.setOpacity(1);
        FocusRing::paint(painter, area, 7);
    }
}

} // namespace tolm
