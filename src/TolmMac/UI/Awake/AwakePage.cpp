/*
 * Builds the lid-closed page and keeps it in step with the controller behind AwakeControls. Data
 * flows one way: refresh() reads the controller and rewrites the changeable widgets, and it runs
 * on each of the controller's change signals, on the countdown timer and after a pick. User
 * actions go the other way, through mainButtonClicked(), choose() and start(). Before turning the
 * mode on, start() requires an enabled helper and an acknowledged safety sheet. The page itself
 * remembers the picked mode and duration, which matter while the mode is off.
 */
#include "TolmMac/UI/Awake/AwakePage.h"

#include "TolmCore/TimerFactory.h"
#include "TolmMac/UI/Awake/AwakeControls.h"
#include "TolmMac/UI/Awake/AwakePageText.h"
#include "TolmMac/UI/Awake/HelperCard.h"
#include "TolmMac/UI/Awake/HelperSetupGuide.h"
#include "TolmMac/UI/Awake/LimitsCard.h"
#include "TolmMac/UI/Awake/MenuPicker.h"
#include "TolmMac/UI/Awake/SafetySheet.h"
#include "TolmMac/UI/Awake/StatusStrip.h"
#include "TolmMac/UI/Components/Card.h"
#include "TolmMac/UI/Components/Divider.h"
#include "TolmMac/UI/Components/PrimaryButton.h"
#include "TolmMac/UI/Components/QuietButton.h"
#include "TolmMac/UI/Components/SecondaryButton.h"
#include "TolmMac/UI/Components/SymbolView.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Components/ThinScrollBars.h"
#include "TolmMac/UI/Components/TintedPanel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tolm {

namespace {

constexpr double addedSeconds = 3600;

// The label is created without a parent; the layout the caller adds it to takes care of that.
// Wrapping lets long sentences fold instead of widening the page, which has no horizontal scroll
// bar.
ThemedLabel* wrapped(const QString& text, double size, Theme::Name color,
                     QFont::Weight weight = QFont::Normal) {
    auto* label = new ThemedLabel(text, size, color, weight);
    label->setWordWrap(true);
    return label;
}

QWidget* explanationStep(int number, const QString& title, const QString& detail, const QString& symbol) {
    auto* step = new QWidget;
    auto* column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* picture = new SymbolView(symbol, 32, Theme::Name::awake);
    picture->setFixedHeight(48);
    column->addWidget(picture, 0, Qt::AlignLeft);
    const QString heading = QString::number(number) + QStringLiteral(". ") + title;
    column->addWidget(wrapped(heading, 14, Theme::Name::ink, QFont::DemiBold));
    column->addWidget(wrapped(detail, 13, Theme::Name::secondary));
    column->addStretch(1);
    // Gives assistive technology the step as one sentence pair, such as "1. Start a task. Use
    // Claude or Codex on this Mac."
    step->setAccessibleName(heading + QStringLiteral(". ") + detail);
    return step;
}

QWidget* stepArrow() {
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    // Centres the 14-point arrow on the 48-pixel picture beside it: (48 - 14) / 2 = 17. The
    // stretch below keeps it at that height however tall the step texts grow.
    column->setContentsMargins(0, 17, 0, 0);
    column->addWidget(new SymbolView(QStringLiteral("arrow.right"), 14, Theme::Name::awake));
    column->addStretch(1);
    return holder;
}

// The status icon's round backdrop.
class IconCircle final : public QWidget {
public:
    explicit IconCircle(QWidget* content) {
        setFixedSize(48, 48);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content, 0, Qt::AlignCenter);
        // paintEvent() reads the hover colour afresh each time, so a repaint is all this callback
        // has to ask for.
        Theme::bind(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::hover());
        painter.drawEllipse(rect());
    }
};

} // namespace

// Calls the controller with true here and with false in hideEvent(), so the two must stay paired.
// Qt may also send these events when the window is minimised and restored, so the controller can
// hear them many times in the page's life.
void AwakePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_controls.setShown(true);
}

void AwakePage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_controls.setShown(false);
}

AwakePage::AwakePage(AwakeControls& controls, TimerFactory& timers, QWidget* parent)
    : QWidget(parent)
    , m_controls(controls)
    , m_timers(timers) {
    setObjectName(QStringLiteral("awake.page"));
    setAccessibleName(QStringLiteral("Lid-closed mode"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    auto* canvas = new QWidget;
    auto* centring = new QHBoxLayout(canvas);
    centring->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    content->setMaximumWidth(832);
    // The content takes the width first because it alone has a stretch factor; once it reaches its
    // maximum, the outer spacers share what is left. On a canvas 1032 wide the content gets 832
    // and the other 200 is split between the two sides.
    centring->addStretch(0);
    centring->addWidget(content, 1);
    centring->addStretch(0);
    scroll->setWidget(canvas);
    // Set after setWidget, which turns the fill on: the panel behind shows through in either appearance.
    canvas->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    ThinScrollBars::apply(scroll);

    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(36, 44, 36, 36);
    column->setSpacing(28);
    column->addWidget(header());
    column->addWidget(howItWorks());
    column->addWidget(controlCard());
    m_helperCard = new HelperCard(m_controls);
    connect(m_helperCard, &HelperCard::settingsRequested, this, &AwakePage::openHelperGuide);
    // This failure is kept by the page, not by the controller, so no change signal follows and the
    // page has to refresh itself. The sentence stays until the next start() clears it.
    connect(m_helperCard, &HelperCard::checkFailed, this, [this](const QString& sentence) {
        m_checkFailure = sentence;
        refresh();
    });
    column->addWidget(m_helperCard);
    column->addWidget(limitsSection());
    column->addWidget(
        wrapped(QStringLiteral("Keep your Mac on a hard, open surface. Never leave it running in a bag."), 12,
                Theme::Name::secondary));
    column->addStretch(1);

    for (const AwakeControls::Slice slice : AwakeControls::slices()) {
        connect(&m_controls, slice, this, &AwakePage::refresh);
    }
    // Has to come after all the sections are built, since refresh() writes to widgets from each of
    // them, including the helper card and the limits. It also fills the labels that were created
    // empty.
    refresh();
}

QWidget* AwakePage::header() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* title = new ThemedLabel(QStringLiteral("Lid-closed mode"), 28, Theme::Name::ink, QFont::DemiBold);
    title->setAccessibleName(title->text());
    column->addWidget(title);
    column->addWidget(wrapped(QStringLiteral("Close your Mac. Keep Claude and Codex working."), 19,
                              Theme::Name::ink, QFont::Medium));
    column->addWidget(
        wrapped(QStringLiteral("Closing the lid normally puts your Mac to sleep and pauses its work. "
                               "This mode keeps it awake with the lid closed."),
                14, Theme::Name::secondary));
    return box;
}

QWidget* AwakePage::howItWorks() {
    auto* panel = new TintedPanel({Theme::Name::awake, 0.06, Theme::Name::awake, 0.16, 16});
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);
    auto* steps = new QHBoxLayout;
    steps->setSpacing(12);
    // The three steps have a stretch of 1 and so share the width equally, while the arrows between
    // them have none and keep to their own size.
    steps->addWidget(explanationStep(1, QStringLiteral("Start a task"),
                                     QStringLiteral("Use Claude or Codex on this Mac."),
                                     QStringLiteral("terminal")),
                     1);
    steps->addWidget(stepArrow());
    steps->addWidget(explanationStep(2, QStringLiteral("Close the lid"),
                                     QStringLiteral("Your task keeps running on your Mac."),
                                     QStringLiteral("laptopcomputer")),
                     1);
    steps->addWidget(stepArrow());
    steps->addWidget(explanationStep(3, QStringLiteral("Open Tolm on your phone"),
                                     QStringLiteral("Check progress and reply from there."),
                                     QStringLiteral("iphone")),
                     1);
    column->addLayout(steps);
    column->addWidget(new Divider(Qt::Horizontal));
    auto* note = new QHBoxLayout;
    note->setSpacing(8);
    note->addWidget(new SymbolView(QStringLiteral("wifi"), 12.5, Theme::Name::secondary), 0, Qt::AlignTop);
    note->addWidget(
        wrapped(QStringLiteral("Keep this Mac connected to the internet to reach it from your phone."), 12.5,
                Theme::Name::secondary),
        1);
    column->addLayout(note);
    return panel;
}

// Builds the card once with empty status, explanation and error labels; refresh() later supplies
// their texts and decides which rows show. A widget added here that depends on the controller's
// state needs a matching line there.
QWidget* AwakePage::controlCard() {
    auto* card = new Card(24);
    auto* column = card->contentLayout();
    column->setSpacing(22);

    auto* status = new QHBoxLayout;
    status->setSpacing(16);
    m_statusIcon = new SymbolView(QStringLiteral("power"), 25, Theme::Name::secondary);
    m_statusIconCircle = new IconCircle(m_statusIcon);
    status->addWidget(m_statusIconCircle, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(5);
    m_title = wrapped({}, 16, Theme::Name::ink, QFont::Medium);
    m_title->setObjectName(QStringLiteral("awake.status.title"));
    m_subtitle = new ThemedLabel({}, 13, Theme::Name::secondary);
    m_subtitle->setObjectName(QStringLiteral("awake.status.subtitle"));
    m_remaining = new ThemedLabel({}, 13, Theme::Name::secondary);
    m_remaining->setObjectName(QStringLiteral("awake.status.remaining"));
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    texts->addWidget(m_remaining);
    status->addLayout(texts, 1);
    m_turnOn = new PrimaryButton(QStringLiteral("Turn on"));
    m_turnOn->setObjectName(QStringLiteral("awake.turnOn"));
    m_turnOff = new SecondaryButton(QStringLiteral("Turn off"));
    m_turnOff->setObjectName(QStringLiteral("awake.turnOff"));
    status->addWidget(m_turnOn, 0, Qt::AlignVCenter);
    status->addWidget(m_turnOff, 0, Qt::AlignVCenter);
    // Both buttons lead to the same slot, which decides by the saved mode and not by the button
    // pressed. refresh() shows one of the two at a time.
    connect(m_turnOn, &QAbstractButton::clicked, this, &AwakePage::mainButtonClicked);
    connect(m_turnOff, &QAbstractButton::clicked, this, &AwakePage::mainButtonClicked);
    column->addLayout(status);
    column->addWidget(new Divider(Qt::Horizontal));

    auto* modes = new QVBoxLayout;
    modes->setSpacing(16);
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(new ThemedLabel(QStringLiteral("Keep awake"), 14, Theme::Name::ink));
    modeRow->addStretch(1);
    m_modePicker = new MenuPicker(QStringLiteral("Keep awake"), QStringLiteral("awake.mode"));
    // The off mode is left out, because turning off belongs to the button. Each item carries its
    // mode as an int, and refresh() must pass the same form to showValue().
    for (const AwakeMode mode : {AwakeMode::timed, AwakeMode::whileTasksRun, AwakeMode::untilTurnedOff}) {
        m_modePicker->addItem(AwakePageText::modeTitle(mode), static_cast<int>(mode));
    }
    connect(m_modePicker, &MenuPicker::picked, this,
            [this](const QVariant& value) { modePicked(static_cast<AwakeMode>(value.toInt())); });
    modeRow->addWidget(m_modePicker);
    modes->addLayout(modeRow);

    // A widget and not a bare layout, so that refresh() can hide the label, the button and the
    // picker together.
    m_durationRow = new QWidget;
    auto* durationRow = new QHBoxLayout(m_durationRow);
    durationRow->setContentsMargins(0, 0, 0, 0);
    durationRow->setSpacing(12);
    durationRow->addWidget(new ThemedLabel(QStringLiteral("Duration"), 14, Theme::Name::ink));
    durationRow->addStretch(1);
    m_addHour = new QuietButton(QStringLiteral("Add 1 hour"));
    m_addHour->setObjectName(QStringLiteral("awake.addHour"));
    // Goes straight to the controller without the checks in start(); refresh() shows the button
    // only while the saved mode is timed, so it extends a choice already made.
    connect(m_addHour, &QAbstractButton::clicked, this, [this] { m_controls.extend(addedSeconds); });
    durationRow->addWidget(m_addHour);
    m_durationPicker = new MenuPicker(QStringLiteral("Duration"), QStringLiteral("awake.duration"));
    for (const double seconds : AwakeSettings::durations()) {
        m_durationPicker->addItem(AwakePageText::durationLabel(seconds), seconds);
    }
    connect(m_durationPicker, &MenuPicker::picked, this,
            [this](const QVariant& value) { choose(AwakeMode::timed, value.toDouble()); });
    durationRow->addWidget(m_durationPicker);
    modes->addWidget(m_durationRow);

    m_explanation = wrapped({}, 12.5, Theme::Name::secondary);
    m_explanation->setObjectName(QStringLiteral("awake.explanation"));
    modes->addWidget(m_explanation);
    column->addLayout(modes);

    m_permissionNote =
        new ThemedLabel(QStringLiteral("Turning it on the first time asks for an administrator's password."),
                        12, Theme::Name::secondary);
    m_permissionNote->setObjectName(QStringLiteral("awake.permissionNote"));
    column->addWidget(m_permissionNote);
    m_errorText = wrapped({}, 13, Theme::Name::warning);
    m_errorText->setObjectName(QStringLiteral("awake.error"));
    column->addWidget(m_errorText);
    return card;
}

QWidget* AwakePage::limitsSection() {
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    m_disclosure = new QuietButton(QStringLiteral("Battery, temperature & automatic limits"));
    m_disclosure->setObjectName(QStringLiteral("awake.limits"));
    m_disclosure->setSymbol(QStringLiteral("chevron.right"));
    connect(m_disclosure, &QAbstractButton::clicked, this, [this] { setLimitsExpanded(!m_expanded); });
    column->addWidget(m_disclosure, 0, Qt::AlignLeft);

    m_limits = new QWidget;
    auto* limits = new QVBoxLayout(m_limits);
    limits->setContentsMargins(0, 0, 0, 0);
    limits->setSpacing(16);
    m_statusStrip = new StatusStrip(m_controls);
    m_limitsCard = new LimitsCard(m_controls);
    limits->addWidget(m_statusStrip);
    limits->addWidget(m_limitsCard);
    // Begins collapsed, in agreement with the right-pointing chevron set above. The strip and the
    // card exist from the start, so refresh() can update them even while they are hidden.
    m_limits->setVisible(false);
    column->addWidget(m_limits);
    return section;
}

void AwakePage::setLimitsExpanded(bool expanded) {
    m_expanded = expanded;
    m_limits->setVisible(expanded);
    m_disclosure->setSymbol(expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"));
    m_disclosure->setAccessibleDescription(expanded ? QStringLiteral("Expanded")
                                                    : QStringLiteral("Collapsed"));
}

bool AwakePage::showingSafety() const {
    return m_safety != nullptr;
}

SafetySheet* AwakePage::safetySheet() const {
    return m_safety;
}

// The saved mode wins while the feature is on; while it is off, the page's own pick is shown.
// Picking whileTasksRun with the mode off therefore shows in the picker although nothing has been
// saved.
AwakeMode AwakePage::displayedMode() const {
    const AwakeMode mode = m_controls.settings().mode;
    return mode != AwakeMode::off ? mode : m_selectedMode;
}

void AwakePage::refresh() {
    const AwakeSettings& settings = m_controls.settings();
    const bool holding = m_controls.holding();
    // Being on is a setting, holding is what happens at the moment, and they can differ. With
    // whileTasksRun saved and nothing held, the icon is the plain power symbol, yet the button
    // offered is "Turn off".
    const bool on = settings.mode != AwakeMode::off;

    m_statusIcon->setSymbol(holding ? QStringLiteral("checkmark.circle") : QStringLiteral("power"));
    m_statusIcon->setColor(holding ? Theme::Name::awake : Theme::Name::secondary);
    m_title->setText(AwakePageText::statusTitle(settings.mode, holding, m_controls.statusTitle()));
    const auto subtitle = AwakePageText::holdingSubtitle(holding, m_controls.lidClosed());
    m_subtitle->setText(subtitle.value_or(QString()));
    m_subtitle->setVisible(subtitle.has_value());
    const auto remaining = AwakePageText::remainingText(m_controls.remaining());
    m_remaining->setText(remaining.value_or(QString()));
    m_remaining->setVisible(remaining.has_value());
    scheduleCountdown();
    m_turnOn->setVisible(!on);
    m_turnOff->setVisible(on);

    const AwakeMode shown = displayedMode();
    m_modePicker->showValue(static_cast<int>(shown));
    m_durationRow->setVisible(shown == AwakeMode::timed);
    // Follows the saved mode, while the row around it follows the displayed one. With the mode off
    // and timed picked, the duration can be chosen but there is no running time to add an hour to.
    m_addHour->setVisible(settings.mode == AwakeMode::timed);
    // While on, the saved duration is shown, or one hour if none was saved; while off, the page's
    // last pick is shown.
    m_durationPicker->showValue(on ? settings.chosenDuration.value_or(3600) : m_selectedDuration);
    m_explanation->setText(AwakePageText::modeExplanation(shown, settings.taskGraceMinutes));

    const HelperState helper = m_controls.helperState();
    m_permissionNote->setVisible(helper.kind() == HelperState::Kind::notRegistered);
    // The controller's error comes before the helper check's failure, so the two are never shown
    // together; the latter appears once the controller has none.
    const std::optional<QString> error = m_controls.lastError() ? m_controls.lastError() : m_checkFailure;
    m_errorText->setText(error.value_or(QString()));
    m_errorText->setVisible(error.has_value());
    m_helperCard->setVisible(helper.kind() == HelperState::Kind::requiresApproval ||
                             helper.kind() == HelperState::Kind::unavailable);

    m_statusStrip->refresh();
    m_limitsCard->refresh();
}

void AwakePage::scheduleCountdown() {
    // Drops the earlier handle first, so the page holds at most one countdown. The timer calls
    // refresh(), which comes back here, and the chain ends when no time is left or there is no
    // limit to count.
    m_countdown.reset();
    const std::optional<double> remaining = m_controls.remaining();
    if (!remaining || *remaining <= 0) {
        return;
    }
    // The words change when the time left drops below the next whole minute.
    const double intoMinute = std::fmod(*remaining, 60.0);
    // Wakes just past the minute boundary: with 125.5 seconds left, 5.5 seconds lie above two
    // minutes, giving 5500 + 1 = 5501 ms. At exactly 120 seconds the sum is only 1 ms, and the
    // lower bound turns it into 1000 ms, which keeps refreshes at least a second apart.
    const qint64 delay = std::max<qint64>(1000, qint64(std::ceil(intoMinute * 1000)) + 1);
    m_countdown = m_timers.singleShot(delay, [this] { refresh(); });
}

void AwakePage::mainButtonClicked() {
    if (m_controls.settings().mode != AwakeMode::off) {
        // Works on a copy, since settings() gives a const reference. Only the mode and `until`
        // change, so the chosen duration and the safety acknowledgement survive for the next time.
        // The copy is saved before evaluate(), so that the controller judges the new settings.
        AwakeSettings copy = m_controls.settings();
        copy.mode = AwakeMode::off;
        copy.until.reset();
        m_controls.save(copy);
        m_controls.evaluate();
        return;
    }
    start(m_selectedMode,
          m_selectedMode == AwakeMode::timed ? std::optional<double>(m_selectedDuration) : std::nullopt);
}

void AwakePage::modePicked(AwakeMode mode) {
    if (mode == AwakeMode::timed) {
        // Returning to timed brings back the saved duration if there is one, else the page's last
        // pick. With 7200 saved, this passes 7200, and choose() remembers it as the selection too.
        choose(mode, m_controls.settings().chosenDuration.value_or(m_selectedDuration));
    } else {
        choose(mode, std::nullopt);
    }
}

// While the mode is off a pick is only remembered, and the main button uses it later; while it is
// on, the pick takes effect at once through start(). An empty duration leaves the remembered one
// alone, so trying another mode does not lose it.
void AwakePage::choose(AwakeMode mode, std::optional<double> duration) {
    m_selectedMode = mode;
    if (duration) {
        m_selectedDuration = *duration;
    }
    if (m_controls.settings().mode != AwakeMode::off) {
        start(mode, duration);
    }
    // With the mode off nothing reaches the controller, so no signal would bring the explanation
    // and the duration row up to date.
    refresh();
}

void AwakePage::start(AwakeMode mode, std::optional<double> duration) {
    m_checkFailure.reset();
    if (m_controls.helperState().kind() != HelperState::Kind::enabled) {
        m_controls.installHelper();
        // The state is read again because installing may leave the helper waiting for approval or
        // unavailable. In that case the attempt ends here, and the refresh removes the cleared
        // failure text and shows what the helper needs. The request is not queued: the user has to
        // turn the mode on again.
        if (m_controls.helperState().kind() != HelperState::Kind::enabled) {
            refresh();
            return;
        }
    }
    if (m_controls.settings().acknowledgedSafety) {
        m_controls.turnOn(mode, duration);
        return;
    }
    // The answer arrives later through a signal, so the request is stored for confirmSafety().
    // Closing an earlier sheet first leaves at most one open.
    m_confirmingMode = mode;
    m_confirmingDuration = duration;
    closeSafety();
    m_safety = new SafetySheet(this);
    connect(m_safety, &SafetySheet::confirmed, this, &AwakePage::confirmSafety);
    connect(m_safety, &SafetySheet::cancelled, this, &AwakePage::closeSafety);
    m_safety->open();
}

void AwakePage::confirmSafety() {
    AwakeSettings copy = m_controls.settings();
    // Saved before turnOn(), so the acknowledgement is recorded first and later calls to start()
    // skip the sheet. The battery floor is brought into its permitted range in the same save.
    copy.acknowledgedSafety = true;
    copy.batteryFloor = AwakeSettings::clampedBatteryFloor(copy.batteryFloor);
    m_controls.save(copy);
    m_controls.evaluate();
    if (m_confirmingMode) {
        m_controls.turnOn(*m_confirmingMode, m_confirmingDuration);
    }
    closeSafety();
}

void AwakePage::closeSafety() {
    if (m_safety) {
        SafetySheet* sheet = m_safety;
        // Cleared before hide(), so a nested call during hiding finds no sheet and returns. The
        // sheet is deleted later because this runs as a handler of its own signals, and deleting
        // it at once would destroy the sender in mid-call.
        m_safety = nullptr;
        sheet->hide();
        sheet->deleteLater();
    }
}

void AwakePage::openHelperGuide() {
    // Each request makes a new guide that deletes itself on closing, so the page keeps no pointer
    // to it.
    auto* guide = new HelperSetupGuide(this);
    guide->setAttribute(Qt::WA_DeleteOnClose);
    guide->open();
}

} // namespace tolm
