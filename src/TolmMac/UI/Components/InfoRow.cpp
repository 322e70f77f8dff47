#include "TolmMac/UI/Components/InfoRow.h"

#include "TolmMac/UI/Components/ThemedLabel.h"

#include <QFontMetrics>

#include <algorithm>

namespace tolm {

namespace {

constexpr int verticalPadding = 6;
constexpr int smallestGap = 12;
// The value never gets narrower than this, however long the label.
constexpr int narrowestValue = 48;

} // namespace

InfoRow::InfoRow(const QString& label, const QString& value, Theme::Name valueColor, QWidget* parent)
    : QWidget(parent)
    , m_label(new ThemedLabel(label, 13, Theme::Name::secondary, QFont::Normal, this))
    , m_value(new ThemedLabel(value, 13, valueColor, QFont::Normal, this)) {
    m_value->setWordWrap(true);
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int InfoRow::valueWidth(int width) const {
    return std::max(narrowestValue, width - m_label->sizeHint().width() - smallestGap);
}

int InfoRow::heightForWidth(int width) const {
    const int lines = std::max(m_label->sizeHint().height(), m_value->heightForWidth(valueWidth(width)));
    return lines + 2 * verticalPadding;
}

QSize InfoRow::sizeHint() const {
    // The value on one line beside its label; once laid out, as tall as the text at the width given, so
    // that a layout neither cuts a wrapped value nor stretches the row beyond its text.
    const int width = m_label->sizeHint().width() + smallestGap +
                      QFontMetrics(m_value->font()).horizontalAdvance(m_value->text()) + 2;
    return QSize(width, heightForWidth(m_laidOutWidth > 0 ? m_laidOutWidth : width));
}

QSize InfoRow::minimumSizeHint() const {
    const int width = m_label->sizeHint().width() + smallestGap + narrowestValue;
    return QSize(width, QFontMetrics(m_value->font()).height() + 2 * verticalPadding);
}

void InfoRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (width() != m_laidOutWidth) {
        const int before = sizeHint().height();
        m_laidOutWidth = width();
        if (sizeHint().height() != before) {
            updateGeometry();
        }
    }
    const QSize label = m_label->sizeHint();
    const int valueWidth = this->valueWidth(width());
    const int valueHeight = m_value->heightForWidth(valueWidth);
    m_label->setGeometry(0, (height() - label.height()) / 2, label.width(), label.height());
    m_value->setGeometry(width() - valueWidth, (height() - valueHeight) / 2, valueWidth, valueHeight);
}

} // namespace tolm
