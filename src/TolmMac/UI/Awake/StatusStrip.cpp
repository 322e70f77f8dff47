/*
 * Lays out four readings side by side in a tinted panel and fills them from the controls. The
 * constructor creates the value labels, hands them to item() for placing and keeps the pointers,
 * so refresh() can rewrite the texts without rebuilding the row. The strip connects to no signal:
 * after the first fill in the constructor, it changes only when refresh() is called.
 */
#include "TolmMac/UI/Awake/StatusStrip.h"

#include "TolmMac/UI/Awake/AwakeControls.h"
#include "TolmMac/UI/Awake/AwakePageText.h"
#include "TolmMac/UI/Components/Divider.h"
#include "TolmMac/UI/Components/SymbolView.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Components/TintedPanel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tolm {

namespace {

// Stacks a symbol and title over a value label that the caller supplies. Adding the label to the
// layout makes it a child of the returned box, so the caller keeps a pointer but no ownership.
QWidget* item(const QString& symbol, const QString& title, ThemedLabel* value, const QString& identifier) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(18, 0, 18, 0);
    column->setSpacing(7);
    auto* label = new QHBoxLayout;
    label->setSpacing(5);
    label->addWidget(new SymbolView(symbol, 12, Theme::Name::secondary));
    label->addWidget(new ThemedLabel(title, 12, Theme::Name::secondary));
    label->addStretch(1);
    column->addLayout(label);
    value->setObjectName(identifier);
    column->addWidget(value);
    return box;
}

QWidget* itemDivider() {
    auto* divider = new Divider(Qt::Vertical);
    // The fixed height, with the centred alignment given when it is added, keeps the line shorter
    // than the panel instead of running from edge to edge.
    divider->setFixedHeight(28);
    return divider;
}

} // namespace

// The controls are held by reference and must outlive the strip, since every refresh() reads them
// again.
StatusStrip::StatusStrip(AwakeControls& controls, QWidget* parent)
    : QWidget(parent)
    , m_controls(controls)
    , m_lid(new ThemedLabel({}, 13, Theme::Name::ink, QFont::Medium))
    , m_battery(new ThemedLabel({}, 13, Theme::Name::ink, QFont::Medium))
    , m_temperature(new ThemedLabel({}, 13, Theme::Name::ink, QFont::Medium))
    , m_assistants(new ThemedLabel({}, 13, Theme::Name::ink, QFont::Medium)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new TintedPanel({Theme::Name::hover, 1, std::nullopt, 1, 12});
    outer->addWidget(panel);
    auto* row = new QHBoxLayout(panel);
    // The sides are 0 because item() brings its own 18 pixels left and right; a margin or spacing
    // here would add to them.
    row->setContentsMargins(0, 18, 0, 18);
    row->setSpacing(0);
    // The items have stretch 1 and the dividers 0, so the items share the spare width evenly and
    // the dividers stay narrow.
    row->addWidget(
        item(QStringLiteral("laptopcomputer"), QStringLiteral("Lid"), m_lid, QStringLiteral("awake.lid")), 1);
    row->addWidget(itemDivider(), 0, Qt::AlignVCenter);
    row->addWidget(item(QStringLiteral("battery.100percent"), QStringLiteral("Battery"), m_battery,
                        QStringLiteral("awake.battery")),
                   1);
    row->addWidget(itemDivider(), 0, Qt::AlignVCenter);
    row->addWidget(item(QStringLiteral("thermometer.medium"), QStringLiteral("Temperature"), m_temperature,
                        QStringLiteral("awake.temperature")),
                   1);
    row->addWidget(itemDivider(), 0, Qt::AlignVCenter);
    row->addWidget(item(QStringLiteral("terminal"), QStringLiteral("Assistants"), m_assistants,
                        QStringLiteral("awake.assistants")),
                   1);
    refresh();
}

void StatusStrip::refresh() {
    m_lid->setText(AwakePageText::lidText(m_controls.readLidClosed(), m_controls.lidClosed()));
    m_battery->setText(AwakePageText::batteryText(m_controls.hasBattery(), m_controls.batteryPercent(),
                                                  m_controls.onExternalPower()));
    // Read once, so that the text and the colour describe the same state.
    const ThermalState thermal = m_controls.thermal();
    m_temperature->setText(AwakePageText::temperatureText(thermal));
    // Both cases set a colour; otherwise the label would stay in the danger colour after the
    // temperature has dropped.
    m_temperature->setColor(AwakePageText::temperatureIsDangerous(thermal) ? Theme::Name::danger
                                                                           : Theme::Name::ink);
    m_assistants->setText(AwakePageText::assistantsText(m_controls.tasksBusy()));
    // The names are built from the label texts, so they must come after the setText calls. The
    // prefix is needed because the value label does not contain its title.
    m_lid->setAccessibleName(QStringLiteral("Lid: ") + m_lid->text());
    m_battery->setAccessibleName(QStringLiteral("Battery: ") + m_battery->text());
    m_temperature->setAccessibleName(QStringLiteral("Temperature: ") + m_temperature->text());
    m_assistants->setAccessibleName(QStringLiteral("Assistants: ") + m_assistants->text());
}

} // namespace tolm
