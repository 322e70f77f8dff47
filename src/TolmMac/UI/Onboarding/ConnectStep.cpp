/*
 * Shows how far this computer's link has come and starts the setup by itself the first time the
 * page is shown in a state that needs it. The model carries out the work, and its progress comes
 * back through the feed, whose signals lead to one render pass. That pass switches between two
 * sets of widgets, one for a setup still to be done and one for a connected computer. Going on is
 * possible from both, by skipping or by continuing.
 */
#include "TolmMac/UI/Onboarding/ConnectStep.h"

#include "TolmMac/Support/DetachedTask.h"
#include "TolmMac/UI/Components/PrimaryButton.h"
#include "TolmMac/UI/Components/QuietButton.h"
#include "TolmMac/UI/Components/SymbolView.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Home/HomeFeed.h"
#include "TolmMac/UI/Home/SetupChecklist.h"
#include "TolmMac/UI/Onboarding/OnboardingModel.h"
#include "TolmMac/UI/Onboarding/ReturnKey.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace tolm {

using Kind = LinkState::Kind;

ConnectStep::ConnectStep(OnboardingModel& model, HomeFeed& feed, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_feed(feed) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new SymbolView(QStringLiteral("laptopcomputer"), 26, Theme::Name::accent, this), 0,
                      Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(
        new ThemedLabel(QStringLiteral("Set up this Mac"), 22, Theme::Name::ink, QFont::DemiBold, this));
    // The text stays empty until render fills it at the end of the constructor, as with the title
    // of the primary button below.
    m_subtitle = new ThemedLabel({}, 13.5, Theme::Name::secondary, QFont::Normal, this);
    m_subtitle->setObjectName(QStringLiteral("connect.subtitle"));
    m_subtitle->setWordWrap(true);
    texts->addWidget(m_subtitle);
    header->addLayout(texts, 1);
    layout->addLayout(header);

    m_connected = new QWidget(this);
    m_connected->setObjectName(QStringLiteral("connect.connected"));
    auto* connectedRow = new QHBoxLayout(m_connected);
    connectedRow->setContentsMargins(0, 0, 0, 0);
    connectedRow->setSpacing(6);
    connectedRow->addWidget(
        new SymbolView(QStringLiteral("checkmark.circle.fill"), 14, Theme::Name::success, QFont::Medium));
    connectedRow->addWidget(new ThemedLabel(QStringLiteral("This Mac is connected."), 14,
                                            Theme::Name::success, QFont::Medium, m_connected));
    connectedRow->addStretch();
    m_connected->setAccessibleName(QStringLiteral("This Mac is connected."));
    layout->addWidget(m_connected);

    m_checklist = new SetupChecklist(feed, this);
    m_checklist->setObjectName(QStringLiteral("setupChecklist"));
    layout->addWidget(m_checklist);

    auto* buttons = new QHBoxLayout;
    m_skip = new QuietButton(QStringLiteral("Skip for Now"), this);
    m_skip->setObjectName(QStringLiteral("connect.skip"));
    m_primary = new PrimaryButton({}, true, this);
    m_primary->setObjectName(QStringLiteral("connect.primary"));
    m_continue = new PrimaryButton(QStringLiteral("Continue"), true, this);
    m_continue->setObjectName(QStringLiteral("connect.continue"));
    // The shortcut exists from the start but does nothing while the button is hidden, so Return
    // cannot leave the page before the computer is connected.
    bindReturnKey(m_continue);
    buttons->addWidget(m_skip);
    buttons->addStretch();
    buttons->addWidget(m_primary);
    buttons->addWidget(m_continue);
    layout->addLayout(buttons);

    auto* footnote = new ThemedLabel(
        QStringLiteral(
            "The connector lets you reach your assistants from your phone. It runs in the background "
            "and needs no administrator password."),
        11.5, Theme::Name::tertiary, QFont::Normal, this);
    footnote->setWordWrap(true);
    layout->addWidget(footnote);

    connect(m_skip, &QAbstractButton::clicked, this, &ConnectStep::next);
    connect(m_continue, &QAbstractButton::clicked, this, &ConnectStep::next);
    connect(m_primary, &QAbstractButton::clicked, this, [this] { m_model.connectThisMac(); });
    // Render reads the link, the setup progress and the user, so it needs all three signals. With
    // one left out, the page would keep an old state until another of them fired.
    connect(&m_feed, &HomeFeed::linkChanged, this, &ConnectStep::render);
    connect(&m_feed, &HomeFeed::setupChanged, this, &ConnectStep::render);
    connect(&m_feed, &HomeFeed::userChanged, this, &ConnectStep::render);
    render();
}

// A missing address and an empty one are treated alike, and both give "Linking to your account. No
// codes to copy."
QString ConnectStep::subtitle(const std::optional<QString>& email) {
    const QString address = email && !email->isEmpty() ? *email : QStringLiteral("your account");
    return QStringLiteral("Linking to ") + address + QStringLiteral(". No codes to copy.");
}

// A running setup is tested before the error, so a retry reads as under way even if the error of
// the attempt before it is still set.
QString ConnectStep::primaryTitle(const SetupProgress& setup) {
    if (setup.running) {
        return QStringLiteral("Setting up\u2026");
    }
    return setup.error ? QStringLiteral("Try again") : QStringLiteral("Connect This Mac");
}

// The link can read connected while setup stages are still running. Waiting for both keeps the
// checklist up until the last stage has ended.
bool ConnectStep::connected(const LinkState& link, const SetupProgress& setup) {
    return link.kind == Kind::connected && !setup.running;
}

void ConnectStep::render() {
    const SetupProgress setup = m_feed.setup();
    const bool done = connected(m_feed.link(), setup);
    // Without a signed-in user the feed's address is not read, and the subtitle falls back to its
    // general wording.
    m_subtitle->setText(subtitle(m_feed.signedIn() ? m_feed.userEmail() : std::nullopt));
    m_connected->setVisible(done);
    m_checklist->setVisible(!done);
    m_skip->setVisible(!done);
    m_primary->setVisible(!done);
    m_continue->setVisible(done);
    m_primary->setText(primaryTitle(setup));
    // The title changes with the setup, so the accessible name has to be set again after it.
    m_primary->setAccessibleName(m_primary->text());
    // A disabled button keeps a second click from asking for another connection while one is being
    // set up.
    m_primary->setEnabled(!setup.running);
}

void ConnectStep::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setUpIfNeeded();
}

// Starts the automatic setup at most once for this widget. The flag is set only after the link
// state has called for a setup, so a showing that finds the computer connected does not use up the
// one start, and a later showing can still make it.
void ConnectStep::setUpIfNeeded() {
    if (m_started) {
        return;
    }
    switch (m_feed.link().kind) {
    case Kind::unknown:
    case Kind::notInstalled:
    case Kind::notLinked:
    case Kind::linkedElsewhere:
    case Kind::signInAgain:
        break;
    // Any state not listed above, connected among them, is left as it is.
    default:
        return;
    }
    m_started = true;
    runDetached(this, [self = QPointer<ConnectStep>(this), model = &m_model]() -> QCoro::Task<> {
        // The refresh comes first so that the setup decides on current files and a current
        // snapshot, not on what was read earlier.
        co_await model->refresh();
        // The step can be destroyed during the refresh, for instance when the user skips ahead,
        // and then no setup is started. The model is held by plain pointer because it outlives the
        // flow.
        if (self) {
            co_await model->startAutomaticSetup();
        }
    });
}

} // namespace tolm
