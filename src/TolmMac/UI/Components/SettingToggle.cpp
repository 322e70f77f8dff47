/*
 * Lays out a wrapping title and a switch in one row. The switch holds the only copy of the on
 * state, and its toggled signal is passed on as this widget's own.
 */
#include "TolmMac/UI/Components/SettingToggle.h"

#include "TolmMac/UI/Components/Switch.h"
#include "TolmMac/UI/Components/ThemedLabel.h"

#include <QHBoxLayout>

namespace tolm {

SettingToggle::SettingToggle(const QString& title, bool on, QWidget* parent)
    : QWidget(parent)
    , m_title(new ThemedLabel(title, 13, Theme::Name::ink))
    , m_switch(new Switch) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // A long title wraps rather than being cut off beside the switch.
    m_title->setWordWrap(true);
    row->addWidget(m_title, 1, Qt::AlignVCenter);
    row->addSpacing(12);
    // Set before the connection below, so the starting value is not announced through toggled().
    m_switch->setChecked(on);
    m_switch->setAccessibleName(title);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    connect(m_switch, &QAbstractButton::toggled, this, &SettingToggle::toggled);
}

bool SettingToggle::isOn() const {
    return m_switch->isChecked();
}

void SettingToggle::setOn(bool on) {
    m_switch->setChecked(on);
}

} // namespace tolm
