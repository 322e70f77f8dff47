/*
 * Draws a coloured dot with an optional ring that grows and fades. The static paint() does the
 * drawing for the widget and for other painters alike, taking the ring's progress as an argument,
 * so it needs no widget. The widget's own progress comes from an animation made in showEvent() and
 * deleted in hideEvent(), unless setPulseProgress() has set a fixed one.
 */
#include "TolmMac/UI/Components/StatusDot.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

namespace tolm {

namespace {

constexpr int pulseMilliseconds = 1600;

} // namespace

StatusDot::StatusDot(Theme::Name color, bool pulsing, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
    , m_pulsing(pulsing) {
    setFixedSize(int(frameSize), int(frameSize));
    setAttribute(Qt::WA_TranslucentBackground);
    // The property names the colour in m_color; setColor() must renew both together.
    setProperty("themeColor", Theme::nameText(color));
    Theme::bind(this, [this] { update(); });
}

bool StatusDot::showsRing() const {
    return m_pulsing && !Theme::reduceMotion();
}

void StatusDot::setPulseProgress(double progress) {
    m_renderProgress = progress;
    update();
}

void StatusDot::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Reduced motion is checked here and again at each paint, so the ring can vanish while the
    // animation still exists.
    if (showsRing() && m_animation == nullptr) {
        m_animation = new QVariantAnimation(this);
        m_animation->setStartValue(0.0);
        m_animation->setEndValue(1.0);
        m_animation->setDuration(pulseMilliseconds);
        m_animation->setEasingCurve(QEasingCurve::OutCubic);
        m_animation->setLoopCount(-1);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
        m_animation->start();
    }
}

void StatusDot::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    delete m_animation;
    m_animation = nullptr;
}

void StatusDot::paint(QPainter& painter, const QPointF& centre, const QColor& color,
                      std::optional<double> ringProgress) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (ringProgress.has_value()) {
        const double progress = std::clamp(*ringProgress, 0.0, 1.0);
        // The radius grows from 40% to 100% of half the frame while the opacity falls from 35% to
        // 0. At progress 0.5 they are 70% and 17.5%.
        const double radius = frameSize / 2 * (0.4 + 0.6 * progress);
        QColor ring = color;
        ring.setAlphaF(color.alphaF() * 0.35f * float(1 - progress));
        painter.setBrush(ring);
        painter.drawEllipse(centre, radius, radius);
    }
    // The dot comes after the ring so that it covers the ring's middle.
    painter.setBrush(color);
    painter.drawEllipse(centre, dotSize / 2, dotSize / 2);
    painter.restore();
}

void StatusDot::setColor(Theme::Name color) {
    m_color = color;
    setProperty("themeColor", Theme::nameText(color));
    update();
}

void StatusDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    std::optional<double> progress;
    if (showsRing()) {
        progress =
            m_renderProgress.value_or(m_animation != nullptr ? m_animation->currentValue().toDouble() : 0.0);
    }
    paint(painter, QRectF(rect()).center(), Theme::color(m_color), progress);
}

} // namespace tolm
