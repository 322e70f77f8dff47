/*
 * Draws a ring with an arc on it, whose angle an endless animation takes from 0 to 360 degrees
 * every 900 ms. Show and hide events start and stop the animation, so it costs nothing while out
 * of sight. The theme callback does the same when the reduced motion setting changes, and puts the
 * arc back at the top when it stops.
 */
#include "TolmMac/UI/Components/ActivitySpinner.h"

#include "TolmMac/UI/Components/Theme.h"

#include <QPainter>
#include <QVariantAnimation>

namespace tolm {

ActivitySpinner::ActivitySpinner(int side, QWidget* parent)
    : QWidget(parent)
    , m_turn(new QVariantAnimation(this)) {
    setFixedSize(side, side);
    setAccessibleName(QStringLiteral("In progress"));
    m_turn->setStartValue(0.0);
    m_turn->setEndValue(360.0);
    m_turn->setDuration(900);
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toDouble();
        update();
    });
    Theme::bind(this, [this] {
        if (Theme::reduceMotion()) {
            m_turn->stop();
            m_angle = 0;
        } else if (isVisible()) {
            m_turn->start();
        }
        update();
    });
}

void ActivitySpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!Theme::reduceMotion()) {
        m_turn->start();
    }
}

void ActivitySpinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_turn->stop();
}

void ActivitySpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A side of 18 gives a stroke of 2; below 13.5 the floor of 1.5 applies.
    const double stroke = std::max(1.5, width() / 9.0);
    const QRectF area = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    QPen track(Theme::line(), stroke);
    painter.setPen(track);
    painter.drawEllipse(area);
    QPen arc(Theme::secondary(), stroke);
    arc.setCapStyle(Qt::RoundCap);
    painter.setPen(arc);
    // Qt counts in sixteenths of a degree, anticlockwise from three o'clock. Subtracting the angle
    // from 90 starts at the top and turns clockwise: an angle of 90 gives 0, three o'clock. The
    // negative span draws 100 degrees clockwise from there.
    painter.drawArc(area, int((90 - m_angle) * 16), -100 * 16);
}

} // namespace tolm
