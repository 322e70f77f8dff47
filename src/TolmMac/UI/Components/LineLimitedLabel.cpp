/*
 * Measures and paints the label from one source, lines(), so the height a layout reserves and the
 * lines drawn agree at the same width. Nothing is cached: the text is wrapped again for each
 * measurement and each paint, and a new text asks the layout for a new height.
 */
#include "TolmMac/UI/Components/LineLimitedLabel.h"

#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/LineLimitedText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace tolm {

LineLimitedLabel::LineLimitedLabel(const QString& text, double pixelSize, Theme::Name color, int maximumLines,
                                   QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_color(color)
    , m_maximumLines(std::max(1, maximumLines)) {
    setFont(Fonts::text(pixelSize));
    setAccessibleName(text);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    Theme::bind(this, [this] { update(); });
}

void LineLimitedLabel::setText(const QString& text) {
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QStringList LineLimitedLabel::lines(double width) const {
    // m_maximumLines is at least 1, as the last-line test in LineLimitedText needs.
    return LineLimitedText::lines(m_text, font(), width, m_maximumLines);
}

QSize LineLimitedLabel::sizeHint() const {
    const QFontMetricsF metrics(font());
    double widest = 0;
    for (const QString& line : m_text.split(QLatin1Char('\n'))) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    // The extra pixel keeps rounding from wrapping the widest line when the label gets just this
    // width.
    const int width = int(std::ceil(widest)) + 1;
    return QSize(width, heightForWidth(width));
}

QSize LineLimitedLabel::minimumSizeHint() const {
    const QFontMetricsF metrics(font());
    return QSize(int(std::ceil(metrics.averageCharWidth() * 8)), int(std::ceil(metrics.height())));
}

int LineLimitedLabel::heightForWidth(int width) const {
    const QFontMetricsF metrics(font());
    // Rounded up once for the whole block: three lines of 16.5 need 50 pixels. Text without lines
    // still takes one.
    return int(std::ceil(std::max<qsizetype>(1, lines(width).size()) * metrics.lineSpacing()));
}

void LineLimitedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(Theme::color(m_color));
    painter.setFont(font());
    const QFontMetricsF metrics(font());
    double y = 0;
    for (const QString& line : lines(width())) {
        painter.drawText(QRectF(0, y, width(), metrics.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter,
                         line);
        y += metrics.lineSpacing();
    }
}

} // namespace tolm
