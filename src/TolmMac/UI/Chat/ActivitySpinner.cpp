/*
 * Steps a phase on a timer and paints twelve spokes that fade with their distance behind it. The
 * timer runs only while the widget is shown and motion is allowed; showEvent(), hideEvent() and
 * the theme callback keep it so.
 */
#include "TolmMac/UI/Chat/ActivitySpinner.h"

#include "TolmMac/UI/Components/Theme.h"

#include <QPainter>

namespace tolm {

namespace {

constexpr int spokes = 12;

} // namespace

ActivitySpinner::ActivitySpinner(int side, QWidget* parent)
    : QWidget(parent) {
    setFixedSize(side, side);
    setAccessibleName(tr("Loading"));
    // Twelve steps of 80 ms make one turn in 960 ms.
    m_timer.setInterval(80);
    connect(&m_timer, &QTimer::timeout, this, [this] { setPhase((m_phase + 1) % spokes); });
    Theme::bind(this, [this] {
        if (Theme::reduceMotion()) {
            m_timer.stop();
        } else if (isVisible()) {
            m_timer.start();
        }
        update();
    });
}

void ActivitySpinner::setPhase(int phase) {
    m_phase = phase;
    update();
}

void ActivitySpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!Theme::reduceMotion()) {
        m_timer.start();
    }
}

void ActivitySpinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_timer.stop();
}

void ActivitySpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(QRectF(rect()).center());
    const double radius = width() / 2.0;
    QColor color = Theme::secondary();
    for (int spoke = 0; spoke < spokes; ++spoke) {
        // Adding spokes keeps the remainder from going negative: at phase 0, spoke 1 has age 11
        // and opacity 1 - 0.77 = 0.23.
        const int age = (m_phase - spoke + spokes) % spokes;
        color.setAlphaF(float(1.0 - 0.07 * age));
        QPen pen(color, std::max(1.5, radius / 4.5));
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.9));
        painter.rotate(360.0 / spokes);
    }
}

} // namespace tolm
