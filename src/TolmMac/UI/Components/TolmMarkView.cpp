/*
 * Paints the mark's three triangles, each with the opacity and scale that layers works out from
 * one breath value. A looping animation, made when the widget is first shown with motion allowed,
 * triggers the repaints, and paintEvent asks currentBreath for the phase each time. A value given
 * to setBreath takes the animation's place. Hiding the widget pauses the animation and showing it
 * resumes it.
 */
#include "TolmMac/UI/Components/TolmMarkView.h"

#include "TolmMac/UI/Components/TolmMarkGeometry.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace tolm {

namespace {

// The time for one way; the animation lasts twice this, there and back.
constexpr int breathMilliseconds = 2400;
constexpr double faded = 0.55;
constexpr double swell = 0.03;

} // namespace

std::array<TolmMarkView::Layer, 3> TolmMarkView::layers(bool animated, bool reduceMotion, double breath) {
    if (!animated || reduceMotion) {
        return {Layer{}, Layer{}, Layer{}};
    }
    const double e = std::clamp(breath, 0.0, 1.0);
    // At e = 0 the top is at opacity 0.55 and scale 1 with the lower two at 1; at e = 1 the top is
    // at 1 and 1.03 with the lower two at 0.55.
    const Layer top{faded + (1 - faded) * e, 1 + swell * e};
    const Layer lower{1 - (1 - faded) * e, 1};
    return {top, lower, lower};
}

TolmMarkView::TolmMarkView(double size, Theme::Name color, bool animated, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
    , m_color(color)
    , m_animated(animated) {
    setAttribute(Qt::WA_TranslucentBackground);
    // sizeHint reads m_size and m_animated, so both have to be set by now.
    setFixedSize(sizeHint());
    // Decoration only: nothing for assistive technology to read.
    setAccessibleName(QString());
    Theme::bind(this, [this] { update(); });
}

void TolmMarkView::setColor(Theme::Name color) {
    m_color = color;
    // paintEvent prefers the fixed colour, so without this reset the theme colour would not show.
    m_fixedColor.reset();
    update();
}

void TolmMarkView::setFixedColor(const QColor& color) {
    m_fixedColor = color;
    update();
}

bool TolmMarkView::isBreathing() const {
    return m_animation != nullptr && m_animation->state() == QAbstractAnimation::Running &&
           !Theme::reduceMotion();
}

void TolmMarkView::setBreath(double breath) {
    m_renderBreath = breath;
    update();
}

double TolmMarkView::markHeight() const {
    return m_size * TolmMarkGeometry::designHeight / TolmMarkGeometry::designWidth;
}

double TolmMarkView::swellMargin() const {
    // The swollen top triangle reaches above the mark's frame by half its growth; one more pixel keeps its
    // smoothed edge whole.
    return m_animated ? std::ceil(markHeight() * swell / 2 + 1) : 0;
}

QSize TolmMarkView::sizeHint() const {
    // For size 107 the mark is 96 high; when animated the margin is ceil(96 * 0.03 / 2 + 1) = 3,
    // so the widget is 102 high.
    return QSize(int(std::ceil(m_size)), int(std::ceil(markHeight() + 2 * swellMargin())));
}

void TolmMarkView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The breath starts only when the mark appears with motion allowed.
    if (m_animated && m_animation == nullptr && !Theme::reduceMotion()) {
        // Owned by this widget. The pointer stays set from here on, so later shows resume this
        // animation instead of making a second one.
        m_animation = new QVariantAnimation(this);
        m_animation->setStartValue(0.0);
        m_animation->setEndValue(1.0);
        m_animation->setDuration(2 * breathMilliseconds);
        m_animation->setLoopCount(-1);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
        m_animation->start();
    } else if (m_animation != nullptr && m_animation->state() == QAbstractAnimation::Paused) {
        m_animation->resume();
    }
}

void TolmMarkView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Out of sight, the breath costs nothing; it goes on from where it was when the mark shows again.
    if (m_animation != nullptr && m_animation->state() == QAbstractAnimation::Running) {
        m_animation->pause();
    }
}

double TolmMarkView::currentBreath() const {
    // A chosen phase is used as given, without easing.
    if (m_renderBreath.has_value()) {
        return *m_renderBreath;
    }
    // Without an animation the breath rests at its starting phase.
    if (m_animation == nullptr) {
        return 0;
    }
    // There and back again, eased in and out each way.
    const double t = m_animation->currentValue().toDouble();
    // Folds the loop into a rise and a fall: 0.25 gives 0.5, 0.5 gives 1 and 0.75 gives 0.5 again.
    // Both ends give 0, so the repeat has no jump.
    const double half = t < 0.5 ? 2 * t : 2 - 2 * t;
    return QEasingCurve(QEasingCurve::InOutSine).valueForProgress(half);
}

void TolmMarkView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moved down by the margin, which leaves the same room above and below for the swell.
    const QRectF frame(0, swellMargin(), m_size, markHeight());
    const QColor fill = m_fixedColor.value_or(Theme::color(m_color));
    const auto states = layers(m_animated, Theme::reduceMotion(), currentBreath());
    for (int index = 0; index < 3; ++index) {
        painter.save();
        painter.setOpacity(states[std::size_t(index)].opacity);
        const double scale = states[std::size_t(index)].scale;
        // Points pass through these steps last one first: the frame's centre moves to the origin,
        // the scale applies, and the centre moves back. The triangle therefore grows about the
        // centre of the whole mark, not its own.
        painter.translate(frame.center());
        painter.scale(scale, scale);
        painter.translate(-frame.center());
        painter.fillPath(TolmMarkGeometry::path(frame, {index}), fill);
        painter.restore();
    }
}

} // namespace tolm
