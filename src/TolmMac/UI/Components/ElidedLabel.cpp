/*
 * Keeps the whole text and works out the cut version at each paint from the current width, so a
 * resize needs no stored result refreshed. The size hints ask for one line's height.
 */
#include "TolmMac/UI/Components/ElidedLabel.h"

#include "TolmMac/UI/Components/Fonts.h"

#include <QFontMetrics>
#include <QPainter>

namespace tolm {

ElidedLabel::ElidedLabel(const QString& text, double pixelSize, Theme::Name color, QFont::Weight weight,
                         Qt::TextElideMode mode, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
    , m_mode(mode) {
    setFont(Fonts::text(pixelSize, weight));
    // Ignored lets a layout give any width whatever the size hint says, so a long text cannot
    // widen its container.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setText(text);
    Theme::bind(this, [this] { update(); });
}

void ElidedLabel::setText(const QString& text) {
    // An empty text leaves the accessible name empty too, so setting it again is not skipped.
    if (text == m_text && !accessibleName().isEmpty()) {
        return;
    }
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QString ElidedLabel::shownText() const {
    // A line break would start a second line; the label keeps to one.
    QString line = m_text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return fontMetrics().elidedText(line, m_mode, width());
}

QSize ElidedLabel::sizeHint() const {
    return QSize(fontMetrics().horizontalAdvance(m_text) + 1, fontMetrics().height());
}

QSize ElidedLabel::minimumSizeHint() const {
    return QSize(0, fontMetrics().height());
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(Theme::color(m_color));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

} // namespace tolm
