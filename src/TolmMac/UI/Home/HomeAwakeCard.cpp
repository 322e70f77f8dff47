/*
 * Shows the lid-closed mode as read through HomeAwake and sends the user's actions back. render()
 * reads everything afresh after a HomeAwake signal, after the switch turns the mode off and when
 * the countdown fires. Each render arms the next countdown through scheduleCountdown(), so the
 * remaining time keeps itself current until the hold ends or no time is left. Clicking the card or
 * pressing Return, Enter or Space opens the page through HomeCommands.
 */
#include "TolmMac/UI/Home/HomeAwakeCard.h"

#include "TolmCore/Timer.h"
#include "TolmCore/TimerFactory.h"
#include "TolmMac/App/DurationText.h"
#include "TolmMac/UI/Components/Card.h"
#include "TolmMac/UI/Components/FocusRing.h"
#include "TolmMac/UI/Components/LineLimitedLabel.h"
#include "TolmMac/UI/Components/Switch.h"
#include "TolmMac/UI/Components/SymbolView.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Home/HomeAwake.h"
#include "TolmMac/UI/Home/HomeCommands.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace tolm {

// Draws the card's focus ring over its content, which would otherwise cover it.
class HomeAwakeCard::FocusOverlay final : public QWidget {
public:
    explicit FocusOverlay(QWidget* parent)
        : QWidget(parent) {
        // The overlay lies on top of the card while shown, and without this it would take the
        // clicks meant for the card and its switch.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        FocusRing::paint(painter, QRectF(rect()), 14);
    }
};

HomeAwakeCard::HomeAwakeCard(HomeAwake& awake, HomeCommands& commands, TimerFactory& timers, QWidget* parent)
    : QWidget(parent)
    , m_awake(awake)
    , m_commands(commands)
    , m_timers(timers) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Lid-closed mode"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new Card(18, this);
    outer->addWidget(card);
    QVBoxLayout* layout = card->contentLayout();
    layout->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_symbol = new SymbolView(QStringLiteral("moon.stars"), 16, Theme::Name::secondary, card);
    m_symbol->setObjectName(QStringLiteral("awakeCard.symbol"));
    header->addWidget(m_symbol, 0, Qt::AlignVCenter);
    auto* title =
        new ThemedLabel(QStringLiteral("Lid-closed mode"), 14, Theme::Name::ink, QFont::DemiBold, card);
    title->setObjectName(QStringLiteral("awakeCard.title"));
    header->addWidget(title, 0, Qt::AlignVCenter);
    header->addStretch(1);
    m_switch = new Switch(card);
    m_switch->setObjectName(QStringLiteral("awakeCard.switch"));
    m_switch->setAccessibleName(QStringLiteral("Lid-closed mode"));
    header->addWidget(m_switch, 0, Qt::AlignVCenter);
    layout->addLayout(header);

    m_subtitle = new LineLimitedLabel({}, 12.5, Theme::Name::secondary, 2, card);
    m_subtitle->setObjectName(QStringLiteral("awakeCard.subtitle"));
    layout->addWidget(m_subtitle);
    layout->addStretch(1);

    // A child of this widget rather than of the card, and in no layout, so focusInEvent() has to
    // size it by hand.
    m_overlay = new FocusOverlay(this);
    m_overlay->hide();

    connect(m_switch, &QAbstractButton::clicked, this, &HomeAwakeCard::switchClicked);
    for (const auto slice : {&HomeAwake::settingsChanged, &HomeAwake::holdingChanged, &HomeAwake::planChanged,
                             &HomeAwake::heldSinceChanged}) {
        connect(&m_awake, slice, this, &HomeAwakeCard::render);
    }
    render();
}

// Defined here, where Timer is a complete type, because the header only declares it and unique_ptr
// needs the full type to delete it.
HomeAwakeCard::~HomeAwakeCard() = default;

QString HomeAwakeCard::subtitle(const HomeAwake& awake) {
    return subtitle(awake.settings(), awake.holding(), awake.remaining());
}

QString HomeAwakeCard::subtitle(const AwakeSettings& settings, bool holding,
                                std::optional<double> remaining) {
    // The order of the tests decides the text. A hold with a time left wins, then a hold without
    // one, then the mode. Without a hold the remaining time is ignored, so a timed mode that is
    // not holding gets the last text.
    if (holding && remaining) {
        return QStringLiteral("Awake for ") + DurationText::spoken(*remaining) +
               QStringLiteral(" more, even with the lid closed.");
    }
    if (holding) {
        return QStringLiteral("Your Mac stays awake with the lid closed, so your assistants stay reachable.");
    }
    if (settings.mode == AwakeMode::whileTasksRun) {
        return QStringLiteral("On. Tolm keeps your Mac awake whenever Claude or Codex is working.");
    }
    return QStringLiteral("Keep working and stay reachable with the lid closed.");
}

void HomeAwakeCard::render() {
    const bool holding = m_awake.holding();
    m_symbol->setSymbol(holding ? QStringLiteral("moon.stars.fill") : QStringLiteral("moon.stars"));
    m_symbol->setColor(holding ? Theme::Name::awake : Theme::Name::secondary);
    // The switch follows the chosen mode while the symbol follows the hold. With whileTasksRun and
    // no hold, the switch is on beside the plain moon.
    m_switch->setChecked(m_awake.settings().mode != AwakeMode::off);
    m_subtitle->setText(subtitle(m_awake));
    setAccessibleDescription(m_subtitle->text());
    scheduleCountdown();
}

void HomeAwakeCard::scheduleCountdown() {
    // Dropped first, so at most one countdown is pending and the early return below leaves none.
    m_countdown.reset();
    const std::optional<double> remaining = m_awake.remaining();
    if (!m_awake.holding() || !remaining || *remaining <= 0) {
        return;
    }
    // The words change when the remaining time drops below the next whole minute.
    const double intoMinute = std::fmod(*remaining, 60.0);
    // With 150 seconds left, 30 are into the minute, which gives 30001 ms; the extra millisecond
    // lands just past the boundary. With exactly 120 left the sum is 1 ms, which is raised to 1000
    // so that the card does not render in a rapid loop.
    const qint64 delay = std::max<qint64>(1000, qint64(std::ceil(intoMinute * 1000)) + 1);
    m_countdown = m_timers.singleShot(delay, [this] { render(); });
}

void HomeAwakeCard::switchClicked(bool on) {
    if (on) {
        // Turning the mode on needs the lid-closed page's choices; the switch shows the settings, not the
        // click.
        m_switch->setChecked(false);
        m_commands.showPage(AppPage::awake);
        return;
    }
    // Starts from the current settings so that only the mode and its end time change and the other
    // choices are kept.
    AwakeSettings settings = m_awake.settings();
    settings.mode = AwakeMode::off;
    settings.until.reset();
    m_awake.save(settings);
    // Follows save(), so the new mode has been handed over before the controller evaluates.
    m_awake.evaluate();
    // Brings the card up to date even if no signal arrives.
    render();
}

void HomeAwakeCard::mouseReleaseEvent(QMouseEvent* event) {
    // The release must be inside the card, so pressing and then dragging off it cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        m_commands.showPage(AppPage::awake);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void HomeAwakeCard::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        m_commands.showPage(AppPage::awake);
        return;
    default:
        // Passes other keys on, so that Tab and the parent's key handling keep working.
        QWidget::keyPressEvent(event);
    }
}

void HomeAwakeCard::focusInEvent(QFocusEvent* event) {
    // Sized on each focus, as the card may have been resized since, then raised above the content
    // before it is shown.
    m_overlay->setGeometry(rect());
    m_overlay->raise();
    m_overlay->show();
    QWidget::focusInEvent(event);
}

void HomeAwakeCard::focusOutEvent(QFocusEvent* event) {
    m_overlay->hide();
    QWidget::focusOutEvent(event);
}

} // namespace tolm
