#include "TolmMac/UI/Components/InfoRow.h"

#include "TolmMac/UI/Components/ThemedLabel.h"

#include <QHBoxLayout>

namespace tolm {

InfoRow::InfoRow(const QString& label, const QString& value, Theme::Name valueColor, QWidget* parent)
    : QWidget(parent)
    , m_label(new ThemedLabel(label, 13, Theme::Name::secondary))
    , m_value(new ThemedLabel(value, 13, valueColor)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    row->addSpacing(12);
    m_value->setWordWrap(true);
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_value->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    row->addWidget(m_value, 1, Qt::AlignVCenter);
}

} // namespace tolm
