/*
 * Draws a two-arrow stepper and turns clicks, keys and assistive steps into value changes that go
 * through stepBy(), which snaps to the step grid and clamps to the range. QSpinBox keeps the
 * value, range and key handling, while painting and mouse handling are done here. stepEnabled()
 * tells both the base class and the painting which directions are open. The focus events keep one
 * flag, so that the ring shows for focus reached by keyboard and not by a click.
 */
#include "TolmMac/UI/Components/Stepper.h"

#include "TolmMac/UI/Components/FocusRing.h"
#include "TolmMac/UI/Components/Theme.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tolm {

namespace {

constexpr int stepperWidth = 22;
constexpr int stepperHeight = 28;

// Strokes an arrow 8 wide and 2.5 tall around centre. As y grows downwards, a negative rise puts
// the tip above the ends: for up, the ends lie at y + 1.25 and the tip at y - 1.25.
void chevron(QPainter& painter, QPointF centre, bool up, const QColor& color) {
    QPainterPath path;
    const double rise = up ? -2.5 : 2.5;
    path.moveTo(centre.x() - 4, centre.y() - rise / 2);
    path.lineTo(centre.x(), centre.y() + rise / 2);
    path.lineTo(centre.x() + 4, centre.y() - rise / 2);
    QPen pen(color, 1.6);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.strokePath(path, pen);
}

} // namespace

Stepper::Stepper(QWidget* parent)
    : QSpinBox(parent) {
    setKeyboardTracking(false);
    // The base class must offer no buttons of its own: paintEvent() draws the arrows and
    // mousePressEvent() decides which half was hit.
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    // The value shows in the caller's label; the stepper itself takes the focus and the keys.
    lineEdit()->setReadOnly(true);
    lineEdit()->hide();
    setFocusProxy(nullptr);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(stepperWidth, stepperHeight);
    setCursor(Qt::PointingHandCursor);
    Theme::bind(this, [this] { update(); });
}

// Moving up counts from the multiple at or below the value, moving down from the one at or above
// it, so a value between steps goes to its neighbour first. With step 5, 7 goes up to 10 (5 + 5)
// or down to 5 (10 - 5), and 10 goes to 15 or 5.
void Stepper::stepBy(int steps) {
    // A single step of 0 would divide by zero below.
    const int step = std::max(1, singleStep());
    const int current = value();
    // Integer division would round negative values towards zero; floor puts -7 with step 5 at -10,
    // and ceil puts it at -5.
    const int below = int(std::floor(double(current) / step)) * step;
    const int above = int(std::ceil(double(current) / step)) * step;
    const int target = steps > 0 ? below + steps * step : above + steps * step;
    // A bound may lie off the grid: with maximum 12 and step 5, 10 goes up to 12, and from there
    // down to 10 again.
    setValue(std::clamp(target, minimum(), maximum()));
}

QAbstractSpinBox::StepEnabled Stepper::stepEnabled() const {
    StepEnabled enabled = StepNone;
    if (value() < maximum()) {
        enabled |= StepUpEnabled;
    }
    if (value() > minimum()) {
        enabled |= StepDownEnabled;
    }
    return enabled;
}

QSize Stepper::sizeHint() const {
    return QSize(stepperWidth, stepperHeight);
}

QSize Stepper::minimumSizeHint() const {
    return sizeHint();
}

void Stepper::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel of inset keeps the one-pixel outline inside the widget and on whole pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 6, 6);
    painter.fillPath(shape, Theme::raised());
    painter.strokePath(shape, QPen(Theme::strongLine(), 1));
    painter.setPen(QPen(Theme::line(), 1));
    painter.drawLine(QPointF(box.left() + 4, box.center().y()), QPointF(box.right() - 4, box.center().y()));
    const StepEnabled enabled = stepEnabled();
    const auto shade = [this](bool on) { return on && isEnabled() ? Theme::ink() : Theme::tertiary(); };
    chevron(painter, QPointF(box.center().x(), box.top() + box.height() / 4), true,
            shade(enabled & StepUpEnabled));
    chevron(painter, QPointF(box.center().x(), box.bottom() - box.height() / 4), false,
            shade(enabled & StepDownEnabled));
    // focusOutEvent() can leave the flag set, so the actual focus is tested as well.
    if (m_keyboardFocus && hasFocus()) {
        FocusRing::paint(painter, QRectF(rect()), 6);
    }
}

void Stepper::focusInEvent(QFocusEvent* event) {
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                      event->reason() == Qt::ShortcutFocusReason;
    QSpinBox::focusInEvent(event);
}

void Stepper::focusOutEvent(QFocusEvent* event) {
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) {
        m_keyboardFocus = false;
    }
    QSpinBox::focusOutEvent(event);
}

// Makes one step per press and does not call the base class, so holding the button does not
// repeat. At height 28, y below 14 steps up and the rest steps down.
void Stepper::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        event->ignore();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    stepBy(event->position().y() < height() / 2.0 ? 1 : -1);
    event->accept();
}

// The base class did not see the press, so the release and the moves are kept from it too.
void Stepper::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void Stepper::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
}

} // namespace tolm
