/*
 * Paints a checkable button as a track with a round knob that sits right when on and left when
 * off. QAbstractButton keeps the checked state and handles clicks and keys; the code here sets the
 * size and draws the current state. The margin around the track belongs to both the size and the
 * painting, so the focus ring has room without moving the track.
 */
#include "TolmMac/UI/Components/Switch.h"

#include "TolmMac/UI/Components/FocusRing.h"
#include "TolmMac/UI/Components/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace tolm {

Switch::Switch(QWidget* parent)
    : QAbstractButton(parent) {
    // Without this, clicks would leave isChecked() false and the knob would stay on the left.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Theme::bind(this, [this] { update(); });
}

namespace {

// Room around the 32 × 18 track for the focus ring.
constexpr double ringMargin = 3;

} // namespace

QSize Switch::sizeHint() const {
    return idealSize();
}

// Adds the margin on both sides: 32 + 6 by 18 + 6 gives 38 × 24.
QSize Switch::idealSize() {
    return QSize(32 + 2 * ringMargin, 18 + 2 * ringMargin);
}

void Switch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) {
        painter.setOpacity(0.45);
    }
    if (hasFocus()) {
        FocusRing::paint(painter, QRectF(rect()), height() / 2.0);
    }
    // At the ideal size the extra half pixel leaves a track of 31 × 17 at (3.5, 3.5).
    const QRectF track =
        QRectF(rect()).adjusted(ringMargin + 0.5, ringMargin + 0.5, -ringMargin - 0.5, -ringMargin - 0.5);
    const double radius = track.height() / 2;
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, radius, radius);
    painter.fillPath(trackPath, isChecked() ? Theme::accent() : Theme::strongLine());
    // The knob keeps 1.5 from the track's edge all round. With a track 17 high it is 14 wide, and
    // its left edge stands at 5 when off and at 19 when on (34.5 - 1.5 - 14).
    const double knob = track.height() - 3;
    const double x = isChecked() ? track.right() - 1.5 - knob : track.left() + 1.5;
    const QRectF knobRect(x, track.top() + 1.5, knob, knob);
    painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    painter.setBrush(Theme::appearance() == Appearance::dark ? QColor(0xF1F2EF) : QColor(Qt::white));
    painter.drawEllipse(knobRect);
}

} // namespace tolm
