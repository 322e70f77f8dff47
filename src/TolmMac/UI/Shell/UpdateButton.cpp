/*
 * Draws a round download symbol in the middle of a fixed square button, dimmed while pressed and
 * ringed while it has the keyboard focus. It handles no click itself; whoever owns it connects to
 * the button's own signals.
 */
#include "TolmMac/UI/Shell/UpdateButton.h"

#include "TolmMac/UI/Components/FocusRing.h"
#include "TolmMac/UI/Components/SymbolIcons.h"
#include "TolmMac/UI/Components/Theme.h"

#include <QPainter>

namespace tolm {

namespace {

constexpr int side = 34;
// Leaves a margin of (34 - 22) / 2 = 6 on each side.
constexpr double symbolSide = 22;

} // namespace

UpdateButton::UpdateButton(QWidget* parent)
    : QAbstractButton(parent) {
    setObjectName(QStringLiteral("navigation.update"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(helpText());
    // The button carries no text, so a screen reader needs the name set here.
    setAccessibleName(helpText());
    setAccessibleDescription(QStringLiteral("Opens the download page"));
    // A repaint is enough, as the accent colour is read afresh in paintEvent.
    Theme::bind(this, [this] { update(); });
}

QSize UpdateButton::sizeHint() const {
    return QSize(side, side);
}

void UpdateButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isDown() ? 0.7 : 1.0);
    // Starts at the origin and is then moved by the distance between the centres: in a 34 by 34
    // button from (11, 11) to (17, 17), so the symbol spans 6 to 28.
    const QRectF area(QPointF(0, 0), QSizeF(symbolSide, symbolSide));
    SymbolIcons::paint(painter, QStringLiteral("arrow.down.circle.fill"),
                       area.translated(QRectF(rect()).center() - area.center()), Theme::accent());
    if (hasFocus()) {
        // Undoes the dimming, so the ring keeps its full strength while the button is pressed. Its
        // radius of 17 makes it a circle at the fixed size.
        painter.setOpacity(1);
        FocusRing::paint(painter, QRectF(rect()), side / 2.0);
    }
}

} // namespace tolm
