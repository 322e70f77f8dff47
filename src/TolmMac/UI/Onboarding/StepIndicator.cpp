/*
 * Paints a row of rounded bars, using the stronger colour up to the current index. The colours are
 * read from the theme at paint time, so both a theme change and a new step need only a repaint.
 */
#include "TolmMac/UI/Onboarding/StepIndicator.h"

#include "TolmMac/UI/Components/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace tolm {

namespace {

constexpr double barWidth = 24;
constexpr double barHeight = 3;
constexpr double spacing = 6;

} // namespace

StepIndicator::StepIndicator(int count, QWidget* parent)
    : QWidget(parent)
    , m_count(count) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Theme::bind(this, [this] { update(); });
}

void StepIndicator::setCurrent(int index, const QString& title) {
    m_current = index;
    setAccessibleName(QStringLiteral("%1, step %2 of %3").arg(title).arg(index + 1).arg(m_count));
    update();
}

// Gaps lie only between bars: four steps give 4 * 24 + 3 * 6 = 114 wide and 3 high. The fixed size
// policy makes this the actual size in a layout.
QSize StepIndicator::sizeHint() const {
    return QSize(int(m_count * barWidth + (m_count - 1) * spacing), int(barHeight));
}

void StepIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor reached = Theme::ink();
    reached.setAlphaF(0.7);
    const double top = (height() - barHeight) / 2;
    for (int index = 0; index < m_count; ++index) {
        QPainterPath bar;
        bar.addRoundedRect(QRectF(index * (barWidth + spacing), top, barWidth, barHeight), barHeight / 2,
                           barHeight / 2);
        // The comparison includes the current step, so index 0 already fills the first bar.
        painter.fillPath(bar, index <= m_current ? reached : Theme::line());
    }
}

} // namespace tolm
