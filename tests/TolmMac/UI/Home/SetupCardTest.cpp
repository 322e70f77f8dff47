/*
 * Checks the card that offers to set up, start or relink this Mac. Its title, message, button,
 * spinner and checklist are derived from two inputs of the feed, the link state and the setup
 * progress, and a table covers their combinations. The message also depends on the signed-in
 * user's address when the Mac is linked elsewhere. The remaining tests follow a click to the fake
 * commands, where the link state at that moment picks the command and a running setup blocks it.
 */
#include "TolmMac/UI/Home/SetupCard.h"

#include "HomeTestData.h"
#include "TolmMac/UI/Components/ActivitySpinner.h"
#include "TolmMac/UI/Components/PrimaryButton.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Home/SetupChecklist.h"
#include "testsupport/UI/Home/FakeHomeModels.h"
#include "testsupport/UI/RequireChild.h"

#include <QTest>

#include <gtest/gtest.h>

using tolm::testing::requireChild;

namespace tolm {
namespace {

using Kind = LinkState::Kind;
using namespace HomeTestData;

const QString installs =
    QStringLiteral("Tolm installs its verified connector and links it to your account. No codes to copy.");
const QString startIt = QStringLiteral("Start it so Claude and Codex on this Mac can be reached.");
const QString oldLink =
    QStringLiteral("Tolm no longer accepts this Mac's old link. It takes a few seconds and needs no code.");
const QString elsewhereAda =
    QStringLiteral("Link it to ada@example.com instead. Tolm stops the connector briefly to switch.");

enum class Setup { idle, running, failed, finished };

// Turns a table entry into the snapshot given to the feed. Idle leaves the switch and returns a
// default-constructed progress, which the checklist tests expect to draw as seven pending marks.
SetupProgress progress(Setup setup) {
    switch (setup) {
    case Setup::running:
        return running();
    case Setup::failed:
        return failed();
    case Setup::finished:
        return finished();
    case Setup::idle:
        break;
    }
    return {};
}

struct CardRow {
    // Used as the suffix of the generated test's name, so it must be unique within the table and
    // hold just letters, digits and underscores, as GoogleTest requires.
    const char* name;
    Kind link;
    Setup setup;
    QString title;
    QString message;
    QString button;
    // Kept apart from the checklist flag because a failed setup enables the button again while the
    // checklist stays on screen.
    bool busy; // button disabled, spinner shown
    bool checklist;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter; without
// it a failure would show the struct's raw bytes.
void PrintTo(const CardRow& row, std::ostream* out) {
    *out << row.name;
}

class SetupCardTable : public ::testing::TestWithParam<CardRow> {};

TEST_P(SetupCardTable, TitleMessageButtonAndChecklistFollowTheLinkAndTheSetup) {
    const CardRow& row = GetParam();
    FakeHomeFeed feed;
    FakeHomeCommands commands;
    // The address reaches the message in the linkedElsewhere rows; in the other rows the expected
    // text shows that it is left out.
    feed.setUser(true, QStringLiteral("ada@example.com"));
    SetupCard card(feed, commands);
    // Built in another state first, so that the card is seen to follow changes.
    feed.setLink(LinkState::of(row.link));
    feed.setSetup(progress(row.setup));
    // isVisible() is false for a child whose window is not shown, so the card must be on screen
    // before the spinner and checklist are checked.
    card.show();

    EXPECT_EQ(requireChild<ThemedLabel>(&card, QStringLiteral("setupCard.title"))->text(), row.title);
    EXPECT_EQ(requireChild<ThemedLabel>(&card, QStringLiteral("setupCard.message"))->text(), row.message);
    auto* button = card.findChild<PrimaryButton*>(QStringLiteral("setupCard.button"));
    EXPECT_EQ(button->text(), row.button);
    EXPECT_EQ(button->isEnabled(), !row.busy);
    EXPECT_FALSE(button->isLarge());
    EXPECT_EQ(requireChild<ActivitySpinner>(&card, QStringLiteral("setupCard.spinner"))->isVisible(),
              row.busy);
    EXPECT_EQ(requireChild<SetupChecklist>(&card, QStringLiteral("setupChecklist"))->isVisible(),
              row.checklist);
}

const QString settingUp = QStringLiteral("Setting up\u2026");
const QString setUpTitle = QStringLiteral("Setting up your Mac");

// A running setup replaces the title and button text but leaves the message to the link:
// stoppedRunning reads "Setting up your Mac" above the text about starting the connector. After a
// failure the link's own title and button return and the checklist remains. notInstalledFinished
// expects the same card as notInstalledIdle, so a finished setup by itself changes nothing here.
// The connected row uses the installation message.
INSTANTIATE_TEST_SUITE_P(
    LinksAndSetups, SetupCardTable,
    ::testing::Values(
        CardRow{"notInstalledIdle", Kind::notInstalled, Setup::idle, QStringLiteral("Set up this Mac"),
                installs, QStringLiteral("Try again"), false, false},
        CardRow{"notInstalledRunning", Kind::notInstalled, Setup::running, setUpTitle, installs, settingUp,
                true, true},
        CardRow{"notInstalledFailed", Kind::notInstalled, Setup::failed, QStringLiteral("Set up this Mac"),
                installs, QStringLiteral("Try again"), false, true},
        CardRow{"notInstalledFinished", Kind::notInstalled, Setup::finished,
                QStringLiteral("Set up this Mac"), installs, QStringLiteral("Try again"), false, false},
        CardRow{"notLinkedIdle", Kind::notLinked, Setup::idle, QStringLiteral("Set up this Mac"), installs,
                QStringLiteral("Try again"), false, false},
        CardRow{"stoppedIdle", Kind::stopped, Setup::idle, QStringLiteral("The Tolm connector is stopped"),
                startIt, QStringLiteral("Start the Connector"), false, false},
        CardRow{"stoppedRunning", Kind::stopped, Setup::running, setUpTitle, startIt, settingUp, true, true},
        CardRow{"stoppedFailed", Kind::stopped, Setup::failed,
                QStringLiteral("The Tolm connector is stopped"), startIt,
                QStringLiteral("Start the Connector"), false, true},
        CardRow{"signInAgainIdle", Kind::signInAgain, Setup::idle, QStringLiteral("Link this Mac again"),
                oldLink, QStringLiteral("Try again"), false, false},
        CardRow{"signInAgainRunning", Kind::signInAgain, Setup::running, setUpTitle, oldLink, settingUp, true,
                true},
        CardRow{"linkedElsewhereIdle", Kind::linkedElsewhere, Setup::idle,
                QStringLiteral("This Mac is linked to another Tolm account"), elsewhereAda,
                QStringLiteral("Try again"), false, false},
        CardRow{"linkedElsewhereFailed", Kind::linkedElsewhere, Setup::failed,
                QStringLiteral("This Mac is linked to another Tolm account"), elsewhereAda,
                QStringLiteral("Try again"), false, true},
        CardRow{"connectedRunning", Kind::connected, Setup::running, setUpTitle, installs, settingUp, true,
                true}),
    [](const ::testing::TestParamInfo<CardRow>& info) { return std::string(info.param.name); });

TEST(SetupCardTest, LinkedElsewhereNamesTheAccountOnlyWhenItHasAnAddress) {
    const LinkState elsewhere = LinkState::of(Kind::linkedElsewhere);
    const QString yours =
        QStringLiteral("Link it to your account instead. Tolm stops the connector briefly to switch.");
    EXPECT_EQ(SetupCard::message(elsewhere, std::nullopt), yours);
    // An empty address must count as a missing one, or the sentence would have a gap where the
    // account belongs.
    EXPECT_EQ(SetupCard::message(elsewhere, QString()), yours);
    FakeHomeFeed feed;
    FakeHomeCommands commands;
    feed.setLink(elsewhere);
    // An address is still present although nobody is signed in, so the card has to check the
    // signed-in flag before it names the account.
    feed.setUser(false, QStringLiteral("left@example.com"));
    SetupCard card(feed, commands);
    auto* message = card.findChild<ThemedLabel*>(QStringLiteral("setupCard.message"));
    EXPECT_EQ(message->text(), yours) << "nobody is signed in";
    // The link does not change in these steps, so the card has to render again on a change of user
    // as well.
    feed.setUser(true, QStringLiteral("ada@example.com"));
    EXPECT_EQ(message->text(), elsewhereAda);
    feed.setUser(true, std::nullopt);
    EXPECT_EQ(message->text(), yours);
}

TEST(SetupCardTest, TheClickActsOnTheLinkAsItIsAtTheClick) {
    FakeHomeFeed feed;
    FakeHomeCommands commands;
    feed.setLink(LinkState::of(Kind::notInstalled));
    SetupCard card(feed, commands);
    card.show();
    auto* button = card.findChild<PrimaryButton*>(QStringLiteral("setupCard.button"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(commands.calls, QStringList{QStringLiteral("connectThisMac")});

    // The connector stops between the last render and the click: the click starts it.
    feed.blockSignals(true);
    // With the feed's signals blocked the card is not told of the change. It keeps its old caption
    // while the feed already holds the new state, which is why the next check still expects "Try
    // again".
    feed.setLink(LinkState::of(Kind::stopped));
    feed.blockSignals(false);
    EXPECT_EQ(button->text(), QStringLiteral("Try again"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(commands.calls.last(), QStringLiteral("startConnector"));

    // The same gap, now with the keyboard. The last recorded command was startConnector, so a card
    // that remembered the stopped state would repeat it and fail the check.
    feed.blockSignals(true);
    feed.setLink(LinkState::of(Kind::signInAgain));
    feed.blockSignals(false);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(commands.calls.last(), QStringLiteral("connectThisMac"));
}

TEST(SetupCardTest, RunningSetupIgnoresClicksUntilItEnds) {
    FakeHomeFeed feed;
    FakeHomeCommands commands;
    feed.setLink(LinkState::of(Kind::stopped));
    feed.setSetup(running());
    SetupCard card(feed, commands);
    card.show();
    auto* button = card.findChild<PrimaryButton*>(QStringLiteral("setupCard.button"));
    // The card disables its button while a setup runs, so this click must leave no command behind.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(commands.calls.isEmpty());
    // The failed snapshot clears the running flag, which enables the button again. The link is
    // still stopped, so the retry starts the connector.
    feed.setSetup(failed());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(commands.calls, QStringList{QStringLiteral("startConnector")});
    // The accessible name must change back along with the visible caption, or a screen reader
    // would go on announcing the setup as running.
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Start the Connector"));
}

} // namespace
} // namespace tolm
