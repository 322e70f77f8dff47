/*
 * Shows a Look as text beside a dot on a capsule. Changes of state go through look() to setLook(),
 * which renews the accessible name, the size and the pulse. The pulse runs on an animation that
 * exists only while the pill is shown and its ring is wanted; it does no more than ask for
 * repaints, and paintEvent() reads the current value from it.
 */
#include "TolmMac/UI/Components/StatePill.h"

#include "TolmMac/UI/Components/ComponentAccessibility.h"
#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/StatusDot.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace tolm {

namespace {

constexpr double dotSlot = 10;
constexpr double spacing = 5;
constexpr double horizontalPadding = 8;
constexpr double verticalPadding = 3;

} // namespace

StatePill::Look StatePill::look(MacSessionState state) {
    switch (state) {
    case MacSessionState::ready:
        return {QStringLiteral("Ready"), Theme::Name::success, false};
    case MacSessionState::busy:
        return {QStringLiteral("Working"), Theme::Name::accent, true};
    case MacSessionState::offline:
        return {QStringLiteral("Offline"), Theme::Name::tertiary, false};
    case MacSessionState::setup:
        return {QStringLiteral("Needs setup"), Theme::Name::warning, false};
    }
    // Reaching this point is undefined behaviour, so a new state needs a case of its own above.
    Q_UNREACHABLE();
    return {};
}

StatePill::StatePill(MacSessionState state, QWidget* parent)
    : StatePill(look(state), parent) {
    // A constructor that delegates cannot initialise members itself, so the state is stored
    // afterwards.
    m_state = state;
}

StatePill::StatePill(const Look& look, QWidget* parent)
    : QWidget(parent)
    , m_look(look) {
    setFont(Fonts::text(11, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ComponentAccessibility::install();
    setAccessibleName(text());
    Theme::bind(this, [this] { update(); });
}

void StatePill::setState(MacSessionState state) {
    m_state = state;
    setLook(look(state));
}

void StatePill::setLook(const Look& look) {
    // m_state is left alone, so after a direct call state() still gives the earlier state.
    m_look = look;
    setAccessibleName(text());
    updateGeometry();
    // A hidden pill starts nothing here; showEvent() does that once it appears.
    if (!showsRing()) {
        stopPulse();
    } else if (isVisible()) {
        startPulse();
    }
    update();
}

bool StatePill::showsRing() const {
    return m_look.pulsing && !Theme::reduceMotion();
}

void StatePill::setPulseProgress(double progress) {
    // Once set, this value takes the place of the animation's in every later paint.
    m_renderProgress = progress;
    update();
}

void StatePill::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    startPulse();
}

void StatePill::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    stopPulse();
}

void StatePill::stopPulse() {
    delete m_animation;
    // Back to null, so that startPulse() can make a new animation next time.
    m_animation = nullptr;
}

void StatePill::startPulse() {
    // The second check keeps a repeated call from starting another animation beside the running
    // one.
    if (!showsRing() || m_animation != nullptr) {
        return;
    }
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(1600);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    // -1 repeats the animation without end, until stopPulse() deletes it.
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
    m_animation->start();
}

QSize StatePill::sizeHint() const {
    const QFontMetricsF metrics(font());
    // A text 40 wide and 14 high gives 16 + 10 + 5 + 40 = 71 by 6 + 14 = 20.
    const double width = horizontalPadding * 2 + dotSlot + spacing + metrics.horizontalAdvance(text());
    const double height = verticalPadding * 2 + std::max(dotSlot, metrics.height());
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void StatePill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(capsule, Theme::hover());
    const Look& current = m_look;
    const QPointF dotCentre(horizontalPadding + dotSlot / 2, bounds.center().y());
    std::optional<double> progress;
    if (showsRing()) {
        // A value from setPulseProgress() comes first, then the animation's, then 0 when there is
        // neither.
        progress =
            m_renderProgress.value_or(m_animation != nullptr ? m_animation->currentValue().toDouble() : 0.0);
    }
    StatusDot::paint(painter, dotCentre, Theme::color(current.dot), progress);
    painter.setPen(Theme::secondary());
    painter.setFont(font());
    painter.drawText(QRectF(horizontalPadding + dotSlot + spacing, 0, bounds.width(), bounds.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, current.text);
}

} // namespace tolm
