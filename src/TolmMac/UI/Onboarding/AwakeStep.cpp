/*
 * Builds the lid-closed page once, then lets a single render pass decide what shows from the
 * helper state and the stored login choice. Change signals from the model and the controls lead
 * back to that pass, so the button handlers only ask for something and leave the widgets alone.
 * While the page is visible a loop refreshes the helper status, waits, and refreshes again.
 * Showing starts the loop and hiding ends it, and a running number tells an old loop's late answer
 * from the current loop's.
 */
#include "TolmMac/UI/Onboarding/AwakeStep.h"

#include "TolmCore/TimerFactory.h"
#include "TolmMac/Support/DetachedTask.h"
#include "TolmMac/UI/Awake/AwakeControls.h"
#include "TolmMac/UI/Components/PrimaryButton.h"
#include "TolmMac/UI/Components/QuietButton.h"
#include "TolmMac/UI/Components/SettingToggle.h"
#include "TolmMac/UI/Components/SymbolView.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Onboarding/OnboardingModel.h"
#include "TolmMac/UI/Onboarding/ReturnKey.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace tolm {

namespace {

// The symbol is aligned to the top so that it stays beside the first line when the text wraps. The
// label takes all the stretch, which gives it a width to wrap to.
QWidget* fact(const QString& symbol, const QString& text, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(new SymbolView(symbol, 15, Theme::Name::secondary, row), 0, Qt::AlignTop);
    auto* label = new ThemedLabel(text, 13, Theme::Name::secondary, QFont::Normal, row);
    label->setWordWrap(true);
    layout->addWidget(label, 1);
    row->setAccessibleName(text);
    return row;
}

} // namespace

AwakeStep::AwakeStep(OnboardingModel& model, AwakeControls& controls, TimerFactory& timers, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_controls(controls)
    , m_timers(timers) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);

    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    header->addWidget(new SymbolView(QStringLiteral("laptopcomputer"), 28, Theme::Name::secondary, this), 0,
                      Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(new ThemedLabel(QStringLiteral("Keep working with the lid closed"), 22, Theme::Name::ink,
                                     QFont::DemiBold, this));
    auto* subtitle =
        new ThemedLabel(QStringLiteral("Close your laptop and Claude and Codex keep going. You can "
                                       "still reach them from your phone."),
                        13.5, Theme::Name::secondary, QFont::Normal, this);
    subtitle->setWordWrap(true);
    texts->addWidget(subtitle);
    header->addLayout(texts, 1);
    layout->addLayout(header);

    layout->addWidget(
        fact(QStringLiteral("lock.shield"),
             QStringLiteral("A small system helper turns sleep off only while lid-closed mode runs."), this));
    layout->addWidget(
        fact(QStringLiteral("battery.25"),
             QStringLiteral("Normal sleep comes back at your battery limit, at critical temperature, "
                            "and after a restart."),
             this));
    layout->addWidget(
        fact(QStringLiteral("gearshape"),
             QStringLiteral("This computer asks for an administrator's password once to turn the helper on."),
             this));

    m_openAtLogin = new SettingToggle(
        QStringLiteral("Open Tolm when you log in, so lid-closed mode and notifications keep working"),
        m_model.openAtLogin(), this);
    m_openAtLogin->setObjectName(QStringLiteral("awakeStep.openAtLogin"));
    layout->addWidget(m_openAtLogin);

    m_approvalHint = new ThemedLabel(
        QStringLiteral("An administrator has blocked the helper. Ask them to run \"sudo systemctl "
                       "unmask tolm-awake.socket\", then come back."),
        12.5, Theme::Name::accent, QFont::Normal, this);
    m_approvalHint->setObjectName(QStringLiteral("awakeStep.approvalHint"));
    m_approvalHint->setWordWrap(true);
    layout->addWidget(m_approvalHint);

    auto* buttons = new QHBoxLayout;
    auto* notNow = new QuietButton(QStringLiteral("Not Now"), this);
    notNow->setObjectName(QStringLiteral("awakeStep.notNow"));
    m_turnOn = new PrimaryButton(QStringLiteral("Turn On Helper"), true, this);
    m_turnOn->setObjectName(QStringLiteral("awakeStep.turnOn"));
    m_finish = new PrimaryButton(QStringLiteral("Finish"), true, this);
    m_finish->setObjectName(QStringLiteral("awakeStep.finish"));
    bindReturnKey(m_finish);
    buttons->addWidget(notNow);
    buttons->addStretch();
    buttons->addWidget(m_turnOn);
    buttons->addWidget(m_finish);
    layout->addLayout(buttons);

    // This stores the choice only. The login item itself is registered when the flow finishes, and
    // only if the choice is still on then.
    connect(m_openAtLogin, &SettingToggle::toggled, this, [this](bool on) { m_model.setOpenAtLogin(on); });
    connect(&m_model, &OnboardingModel::openAtLoginChanged, this, &AwakeStep::render);
    connect(notNow, &QAbstractButton::clicked, this, &AwakeStep::done);
    connect(m_finish, &QAbstractButton::clicked, this, &AwakeStep::done);
    // The result is not read here: the buttons change when a slice signal leads to render and the
    // helper state has become enabled.
    connect(m_turnOn, &QAbstractButton::clicked, this, [this] { m_controls.installHelper(); });
    for (const AwakeControls::Slice slice : AwakeControls::slices()) {
        connect(&m_controls, slice, this, &AwakeStep::render);
    }
    // Without this first pass "Turn On Helper", "Finish" and the approval hint would all show
    // together until some signal arrived.
    render();
}

void AwakeStep::render() {
    const HelperState state = m_controls.helperState();
    const bool enabled = state.kind() == HelperState::Kind::enabled;
    // The comparison ends the round trip between switch and model. When the user turns the switch
    // off, its signal stores false, the model's change signal leads back here, and both sides
    // already read false, so the switch is not set again.
    if (m_openAtLogin->isOn() != m_model.openAtLogin()) {
        m_openAtLogin->setOn(m_model.openAtLogin());
    }
    m_approvalHint->setVisible(state.kind() == HelperState::Kind::requiresApproval);
    // Every state but enabled keeps "Turn On Helper", the one that needs approval included, so the
    // hint and the button can show together. Exactly one of the two primary buttons is visible at
    // a time, and Return finishes only once the helper is enabled.
    m_turnOn->setVisible(!enabled);
    m_finish->setVisible(enabled);
}

// The flag lets a repeated show event pass without starting a second loop beside the running one.
void AwakeStep::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        poll();
    }
}

// A loop is either awaiting a refresh or waiting on its timer, and each case needs its own stop.
// The raised number makes a refresh still under way schedule nothing when it ends, and the reset
// drops a pending wait. For example, the first showing polls as 0 and hiding makes the number 1,
// so an answer that arrives after the page is shown again still carries 0 and is ignored, while
// the new loop carries 1.
void AwakeStep::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_shown = false;
    ++m_polling;
    m_nextLook.reset();
}

// One round of the loop. The wait begins only after the refresh has ended, so rounds of one
// showing do not overlap and the gap between two starts is the refresh time plus 2000 ms. A new
// status reaches the page through the slice signals, not through this callback.
void AwakeStep::poll() {
    // The controller keeps a failure as its last error; the step shows no error of its own.
    runDetached(
        this, [this] { return m_controls.refreshHelperStatus(); },
        [this, polling = m_polling] {
            if (m_polling == polling) {
                m_nextLook = m_timers.singleShot(pollMilliseconds, [this] { poll(); });
            }
        });
}

} // namespace tolm
