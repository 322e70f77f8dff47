/*
 * Shows the stored limits in a slider, two toggles and a stepper, and writes the user's edits
 * back. An edit runs through change(), which alters a copy of the settings, saves it and then has
 * the controls evaluate. refresh() carries values the other way, from the settings into the
 * widgets, with signals blocked so that showing a value cannot save it. change() touches no label
 * itself: the texts beside the slider and the stepper are set in refresh().
 */
#include "TolmMac/UI/Awake/LimitsCard.h"

#include "TolmMac/UI/Awake/AwakeControls.h"
#include "TolmMac/UI/Awake/AwakePageText.h"
#include "TolmMac/UI/Components/Card.h"
#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/SettingToggle.h"
#include "TolmMac/UI/Components/Stepper.h"
#include "TolmMac/UI/Components/Switch.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Components/ThemedLabel.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace tolm {

namespace {

constexpr int floorStep = 5;

} // namespace

// The controls are held by reference and must outlive the card. The widgets made here have no
// parent yet; they get one when they are added to the card's layouts.
LimitsCard::LimitsCard(AwakeControls& controls, QWidget* parent)
    : QWidget(parent)
    , m_controls(controls)
    , m_floorText(new ThemedLabel({}, 13, Theme::Name::ink, QFont::Medium))
    , m_floorSlider(new QSlider(Qt::Horizontal))
    , m_onlyOnPower(new SettingToggle(QStringLiteral("Only while charging"), false))
    , m_darkenDisplay(new SettingToggle(QStringLiteral("Turn the display off when the lid closes"), false))
    , m_graceText(new ThemedLabel({}, 13, Theme::Name::secondary))
    , m_grace(new Stepper) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new Card(18);
    outer->addWidget(card);
    auto* column = card->contentLayout();
    column->setSpacing(12);
    column->addWidget(
        new ThemedLabel(QStringLiteral("Automatic limits"), 13, Theme::Name::secondary, QFont::DemiBold));

    auto* floor = new QVBoxLayout;
    floor->setSpacing(4);
    auto* floorRow = new QHBoxLayout;
    floorRow->addWidget(new ThemedLabel(QStringLiteral("Stop below"), 13, Theme::Name::ink));
    floorRow->addStretch(1);
    m_floorText->setObjectName(QStringLiteral("awake.batteryFloor.text"));
    floorRow->addWidget(m_floorText);
    floor->addLayout(floorRow);
    m_floorSlider->setObjectName(QStringLiteral("awake.batteryFloor"));
    m_floorSlider->setAccessibleName(QStringLiteral("Stop below"));
    // Setting the range can move the slider from its initial 0 to the lower bound and emit
    // valueChanged. The handler is connected further down, so building the card saves nothing.
    m_floorSlider->setRange(AwakeSettings::batteryFloorRange.lowerBound,
                            AwakeSettings::batteryFloorRange.upperBound);
    m_floorSlider->setSingleStep(floorStep);
    m_floorSlider->setPageStep(floorStep);
    m_floorSlider->setFocusPolicy(Qt::StrongFocus);
    floor->addWidget(m_floorSlider);
    column->addLayout(floor);

    m_onlyOnPower->setObjectName(QStringLiteral("awake.onlyOnPower"));
    m_darkenDisplay->setObjectName(QStringLiteral("awake.darkenDisplay"));
    column->addWidget(m_onlyOnPower);
    column->addWidget(m_darkenDisplay);

    auto* graceRow = new QHBoxLayout;
    graceRow->addWidget(
        new ThemedLabel(QStringLiteral("Stay awake after tasks finish"), 13, Theme::Name::ink), 0,
        Qt::AlignVCenter);
    graceRow->addStretch(1);
    m_graceText->setObjectName(QStringLiteral("awake.grace.text"));
    graceRow->addWidget(m_graceText, 0, Qt::AlignVCenter);
    m_grace->setObjectName(QStringLiteral("awake.grace"));
    m_grace->setAccessibleName(QStringLiteral("Minutes after tasks finish"));
    m_grace->setRange(0, 60);
    m_grace->setSingleStep(5);
    graceRow->addWidget(m_grace, 0, Qt::AlignVCenter);
    column->addLayout(graceRow);

    auto* note =
        new ThemedLabel(QStringLiteral("Normal sleep resumes at critical temperature, at the battery "
                                       "limit, after a restart, or if Tolm stops responding for five "
                                       "minutes."),
                        11.5, Theme::Name::tertiary);
    note->setWordWrap(true);
    column->addWidget(note);

    // Only the user's own changes write: values shown from the model arrive with signals blocked.
    connect(m_floorSlider, &QSlider::valueChanged, this, [this](int value) {
        // A drag or a click lands on any whole percent; the floor moves in steps of five.
        const int stepped = int(std::lround(double(value) / floorStep)) * floorStep;
        // The nearest multiple wins: 22 / 5 = 4.4 rounds to 4 and gives 20, while 23 / 5 = 4.6
        // rounds to 5 and gives 25. The division is done in double because an integer division
        // would turn 23 into 20.
        if (stepped != value) {
            // Without the blocker, setValue would enter this handler again and the same edit would
            // be saved twice.
            const QSignalBlocker blocker(m_floorSlider);
            m_floorSlider->setValue(stepped);
        }
        change([stepped](AwakeSettings& settings) { settings.batteryFloor = stepped; });
    });
    // clicked comes from activating the button, not from setting its state in code, and carries
    // the state after the click.
    connect(m_onlyOnPower->toggle(), &QAbstractButton::clicked, this,
            [this](bool on) { change([on](AwakeSettings& settings) { settings.onlyOnPower = on; }); });
    connect(m_darkenDisplay->toggle(), &QAbstractButton::clicked, this,
            [this](bool on) { change([on](AwakeSettings& settings) { settings.darkenDisplay = on; }); });
    // No rounding happens here, unlike for the slider. The single step only sets how far one step
    // moves, so a value of 7 would be stored as 7.
    connect(m_grace, &QSpinBox::valueChanged, this, [this](int value) {
        change([value](AwakeSettings& settings) { settings.taskGraceMinutes = value; });
    });
    Theme::bind(this, [this] { applyLook(); });
    // The widgets start with placeholder values, and this fills them from the settings. It runs
    // after the connections are made, so it relies on the blockers in refresh().
    refresh();
}

void LimitsCard::refresh() {
    const AwakeSettings& settings = m_controls.settings();
    // The text shows the stored floor as it is, while the slider bounds it to its range, so the
    // two can differ for a stored value outside that range.
    m_floorText->setText(AwakePageText::batteryFloorText(settings.batteryFloor));
    m_graceText->setText(AwakePageText::graceText(settings.taskGraceMinutes));
    {
        // The blockers last until the end of this block and must cover all the setters. Without
        // them, a stored floor of 23 would be rounded by the slider's handler and saved as 25 just
        // by being shown; with them the handle rests at 23.
        const QSignalBlocker slider(m_floorSlider);
        const QSignalBlocker grace(m_grace);
        const QSignalBlocker power(m_onlyOnPower->toggle());
        const QSignalBlocker display(m_darkenDisplay->toggle());
        m_floorSlider->setValue(int(settings.batteryFloor));
        m_grace->setValue(int(settings.taskGraceMinutes));
        m_onlyOnPower->setOn(settings.onlyOnPower);
        m_darkenDisplay->setOn(settings.darkenDisplay);
    }
    // This reads the label, so it has to follow the setText above. It gives assistive tools the
    // worded limit along with the slider's bare number.
    m_floorSlider->setAccessibleDescription(m_floorText->text());
}

// Applies one edit to a copy, so the other fields keep their current values. The clamp runs for
// every edit, not only for the slider's: flipping a toggle also brings a stored floor that is out
// of range back into it.
void LimitsCard::change(const std::function<void(AwakeSettings&)>& apply) {
    AwakeSettings copy = m_controls.settings();
    apply(copy);
    copy.batteryFloor = AwakeSettings::clampedBatteryFloor(copy.batteryFloor);
    // Saving comes first so that evaluate() runs with the new limits already handed over.
    m_controls.save(copy);
    m_controls.evaluate();
}

void LimitsCard::applyLook() {
    const auto hex = [](const QColor& color) { return color.name(QColor::HexArgb); };
    // The handle is 16 pixels high on a 4 pixel groove, so it must stick out by (16 - 4) / 2 = 6
    // on each side, hence the margin of -6. The minimum height of 22 leaves room for it with its 2
    // pixel focus border: 16 + 4 = 20.
    m_floorSlider->setStyleSheet(
        QStringLiteral(
            "QSlider { min-height: 22px; }"
            "QSlider::groove:horizontal { height: 4px; background: %1; border-radius: 2px; }"
            "QSlider::sub-page:horizontal { background: %2; border-radius: 2px; }"
            "QSlider::handle:horizontal { width: 16px; height: 16px; margin: -6px 0; border-radius: 8px;"
            " background: %3; border: 1px solid %4; }"
            "QSlider::handle:horizontal:focus { border: 2px solid %2; }")
            .arg(hex(Theme::strongLine()), hex(Theme::accent()), hex(Theme::raised()),
                 hex(Theme::strongLine())));
}

} // namespace tolm
