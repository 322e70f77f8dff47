/*
 * Turns the link, the setup progress and the signed-in user into one title, one message and one
 * button. Three feed signals lead to render, which takes a fresh snapshot and passes it to the
 * static text functions, so the card holds no state of its own beyond its widgets. A click runs
 * act, which sends a command; the card then changes when the feed signals again. The checklist
 * inside the card listens to the feed by itself, and only its visibility is decided here.
 */
#include "TolmMac/UI/Home/SetupCard.h"

#include "TolmMac/UI/Components/ActivitySpinner.h"
#include "TolmMac/UI/Components/Card.h"
#include "TolmMac/UI/Components/PrimaryButton.h"
#include "TolmMac/UI/Components/SymbolView.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Home/HomeCommands.h"
#include "TolmMac/UI/Home/HomeFeed.h"
#include "TolmMac/UI/Home/SetupChecklist.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tolm {

using Kind = LinkState::Kind;

SetupCard::SetupCard(HomeFeed& feed, HomeCommands& commands, QWidget* parent)
    : QWidget(parent)
    , m_feed(feed)
    , m_commands(commands) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new Card(22, this);
    outer->addWidget(card);
    QVBoxLayout* layout = card->contentLayout();
    layout->setSpacing(14);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(
        new SymbolView(QStringLiteral("laptopcomputer.and.arrow.down"), 22, Theme::Name::accent, card), 0,
        Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    m_title = new ThemedLabel({}, 16, Theme::Name::ink, QFont::DemiBold, card);
    m_title->setObjectName(QStringLiteral("setupCard.title"));
    m_message = new ThemedLabel({}, 13, Theme::Name::secondary, QFont::Normal, card);
    m_message->setObjectName(QStringLiteral("setupCard.message"));
    m_message->setWordWrap(true);
    texts->addWidget(m_title);
    texts->addWidget(m_message);
    header->addLayout(texts, 1);
    layout->addLayout(header);

    m_checklist = new SetupChecklist(feed, card);
    m_checklist->setObjectName(QStringLiteral("setupChecklist"));
    layout->addWidget(m_checklist);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_button = new PrimaryButton({}, false, card);
    m_button->setObjectName(QStringLiteral("setupCard.button"));
    m_spinner = new ActivitySpinner(16, card);
    m_spinner->setObjectName(QStringLiteral("setupCard.spinner"));
    m_spinner->setAccessibleName(QStringLiteral("Setting up"));
    buttons->addWidget(m_button);
    buttons->addWidget(m_spinner);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    // A click only sends a command. Nothing is redrawn here; the spinner and the disabled button
    // follow once the feed reports a running setup.
    connect(m_button, &QAbstractButton::clicked, this, &SetupCard::act);
    connect(&m_feed, &HomeFeed::linkChanged, this, &SetupCard::render);
    connect(&m_feed, &HomeFeed::setupChanged, this, &SetupCard::render);
    // The message can name the user's address, so a change of user has to redraw the card even
    // when the link stays the same.
    connect(&m_feed, &HomeFeed::userChanged, this, &SetupCard::render);
    render();
}

QString SetupCard::title(const LinkState& link, const SetupProgress& setup) {
    // A running setup is tested before the link, so the title stays the same while the link passes
    // through other kinds during the run.
    if (setup.running) {
        return QStringLiteral("Setting up your Mac");
    }
    switch (link.kind) {
    case Kind::linkedElsewhere:
        return QStringLiteral("This Mac is linked to another Tolm account");
    case Kind::signInAgain:
        return QStringLiteral("Link this Mac again");
    case Kind::stopped:
        return QStringLiteral("The Tolm connector is stopped");
    // Apart from the three kinds above, every link gets the general title, including the kinds for
    // which the home page hides this card.
    default:
        return QStringLiteral("Set up this Mac");
    }
}

QString SetupCard::message(const LinkState& link, const std::optional<QString>& email) {
    switch (link.kind) {
    case Kind::stopped:
        return QStringLiteral("Start it so Claude and Codex on this Mac can be reached.");
    case Kind::signInAgain:
        return QStringLiteral(
            "Tolm no longer accepts this Mac's old link. It takes a few seconds and needs no code.");
    case Kind::linkedElsewhere: {
        // A missing address and an empty one are treated alike: both give "Link it to your account
        // instead." rather than a gap in the sentence.
        const QString address = email && !email->isEmpty() ? *email : QStringLiteral("your account");
        return QStringLiteral("Link it to ") + address +
               QStringLiteral(" instead. Tolm stops the connector briefly to switch.");
    }
    default:
        return QStringLiteral(
            "Tolm installs its verified connector and links it to your account. No codes to copy.");
    }
}

QString SetupCard::buttonText(const LinkState& link, const SetupProgress& setup) {
    if (setup.running) {
        return QStringLiteral("Setting up\u2026");
    }
    // This test matches the one in act, so the label and the command it leads to agree. A new
    // branch in one needs its partner in the other.
    if (link.kind == Kind::stopped) {
        return QStringLiteral("Start the Connector");
    }
    return QStringLiteral("Try again");
}

void SetupCard::render() {
    // The link and the setup are read once, so the title, message and button drawn in this pass
    // describe the same moment.
    const LinkState link = m_feed.link();
    const SetupProgress setup = m_feed.setup();
    m_title->setText(title(link, setup));
    // The address is passed on only while the feed says the user is signed in; otherwise the
    // message falls back to its general wording.
    m_message->setText(message(link, m_feed.signedIn() ? m_feed.userEmail() : std::nullopt));
    // An error keeps the checklist in view after the run has ended, so the failed stage can still
    // be seen. With no run and no error it is hidden.
    m_checklist->setVisible(setup.running || setup.error.has_value());
    m_button->setText(buttonText(link, setup));
    m_button->setAccessibleName(m_button->text());
    // The name and the description are read back from the widgets, so both texts must be set
    // before these lines.
    m_button->setAccessibleDescription(m_title->text());
    // Disabling the button for the length of a run keeps a second click from sending another
    // command.
    m_button->setEnabled(!setup.running);
    m_spinner->setVisible(setup.running);
}

void SetupCard::act() {
    if (m_feed.link().kind == Kind::stopped) {
        m_commands.startConnector();
    } else {
        // Every link other than a stopped one takes this path, so a first setup, linking again and
        // a retry after an error share one command.
        m_commands.connectThisMac();
    }
}

} // namespace tolm
