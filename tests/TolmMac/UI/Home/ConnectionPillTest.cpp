/*
 * Checks the pill that shows a device name, the words for the link state and a colored dot. The
 * fake feed's setters update the pill at once, so each test changes the link, the device or the
 * error and then reads labels, tooltip and accessible texts. The tooltip has two sources: a
 * snapshot error comes first, and the state's words return when it is cleared. When room is short
 * the name is cut, while the words keep their full width.
 */
#include "TolmMac/UI/Home/ConnectionPill.h"

#include "HomeTestData.h"
#include "TolmMac/UI/Components/ElidedLabel.h"
#include "TolmMac/UI/Components/StatusDot.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "testsupport/UI/Components/ToolTipText.h"
#include "testsupport/UI/Home/FakeHomeModels.h"
#include "testsupport/UI/RequireChild.h"

#include <QAccessible>
#include <QCoreApplication>

#include <gtest/gtest.h>

using tolm::testing::requireChild;

namespace tolm {
namespace {

using namespace HomeTestData;
using testing::shownToolTip;

// What the pill should show for one link state; the link text must equal the name of the entry at
// the same position in allLinks().
struct PillRow {
    const char* link;
    QString words;
    Theme::Name dot;
    bool pulses;
};

// Rows are matched to allLinks() by position, so both lists must keep the same order.
const QList<PillRow>& pillRows() {
    static const QList<PillRow> rows{
        {"waitingWithCode", QStringLiteral("Waiting for approval"), Theme::Name::accent, false},
        {"waitingWithoutCode", QStringLiteral("Waiting for approval"), Theme::Name::accent, false},
        {"unknown", QStringLiteral("Checking"), Theme::Name::accent, false},
        {"notInstalled", QStringLiteral("Not set up"), Theme::Name::danger, false},
        {"notLinked", QStringLiteral("Not linked"), Theme::Name::danger, false},
        {"linkedElsewhere", QStringLiteral("Linked to another account"), Theme::Name::danger, false},
        {"stopped", QStringLiteral("Connector stopped"), Theme::Name::warning, false},
        {"connecting", QStringLiteral("Connecting"), Theme::Name::accent, true},
        {"connected", QStringLiteral("Connected"), Theme::Name::success, false},
        {"signInAgain", QStringLiteral("Link again"), Theme::Name::danger, false},
    };
    return rows;
}

TEST(ConnectionPillTest, WordsAndDotFollowEveryLinkState) {
    // Stops here when the lengths differ, because the loop uses one index for both lists and could
    // run past the end of the shorter one.
    ASSERT_EQ(pillRows().size(), allLinks().size());
    FakeHomeFeed feed;
    ConnectionPill pill(feed);
    MacDevice device;
    device.id = QStringLiteral("mac1");
    device.name = QStringLiteral("Ada's MacBook Pro");
    feed.setThisDevice(device);
    for (int index = 0; index < allLinks().size(); ++index) {
        const NamedLink& named = allLinks()[index];
        const PillRow& row = pillRows()[index];
        SCOPED_TRACE(named.name);
        // Stops on a changed order instead of comparing one state with another state's words.
        ASSERT_EQ(std::string(named.name), std::string(row.link));
        feed.setLink(named.link);
        // The static function and the label are checked apart, so a pill that misses a link change
        // fails even when the words themselves are right.
        EXPECT_EQ(ConnectionPill::words(named.link), row.words);
        EXPECT_EQ(requireChild<ThemedLabel>(&pill, QStringLiteral("connectionPill.words"))->text(),
                  row.words);
        EXPECT_EQ(requireChild<ElidedLabel>(&pill, QStringLiteral("connectionPill.name"))->text(),
                  QStringLiteral("Ada's MacBook Pro"));
        EXPECT_EQ(pill.dot()->color(), row.dot);
        EXPECT_EQ(pill.dot()->isPulsing(), row.pulses);
        EXPECT_EQ(shownToolTip(pill), row.words);
        EXPECT_EQ(pill.accessibleName(), QStringLiteral("Ada's MacBook Pro, ") + row.words);
    }
}

TEST(ConnectionPillTest, WithoutADeviceEntryTheNameIsThisMac) {
    FakeHomeFeed feed;
    // Set before the pill exists, so the pill must read the current link when it is built and not
    // wait for a change.
    feed.setLink(LinkState::of(LinkState::Kind::notLinked));
    ConnectionPill pill(feed);
    EXPECT_EQ(requireChild<ElidedLabel>(&pill, QStringLiteral("connectionPill.name"))->text(),
              QStringLiteral("This Mac"));
    EXPECT_EQ(pill.accessibleName(), QStringLiteral("This Mac, Not linked"));
}

TEST(ConnectionPillTest, SnapshotErrorIsTheTooltipInEveryLinkState) {
    FakeHomeFeed feed;
    ConnectionPill pill(feed);
    const QString error = QStringLiteral("Tolm could not reach the service. Check your connection.");
    // Set once before the loop: the error has to outlast each change of link.
    feed.setSnapshotError(error);
    for (const NamedLink& named : allLinks()) {
        SCOPED_TRACE(named.name);
        feed.setLink(named.link);
        EXPECT_EQ(shownToolTip(pill), error);
        EXPECT_EQ(pill.accessibleDescription(), error);
    }
    feed.setSnapshotError(std::nullopt);
    // The loop ended on signInAgain, the last entry of allLinks(), so its words come back once the
    // error is gone.
    EXPECT_EQ(shownToolTip(pill), QStringLiteral("Link again"));
}

TEST(ConnectionPillTest, TheErrorIsShownAsWrittenWhateverItsCharacters) {
    FakeHomeFeed feed;
    ConnectionPill pill(feed);
    // Qt shows a tooltip that looks like HTML as rich text. Unless it is escaped, the first text
    // would lose its tags and become bold.
    for (const QString& error : {QStringLiteral("<b>bold</b>"), QStringLiteral("R&D said \"no\" & left"),
                                 QStringLiteral("a &amp; b")}) {
        feed.setSnapshotError(error);
        EXPECT_EQ(shownToolTip(pill), error);
    }
}

TEST(ConnectionPillTest, ALongNameIsCutWithAnEllipsisAndTheStateStaysWhole) {
    FakeHomeFeed feed;
    MacDevice device;
    device.id = QStringLiteral("mac1");
    device.name =
        QStringLiteral("Ada Lovelace's MacBook Pro (16-inch, 2023) in the Analytical Engine Studio");
    feed.setThisDevice(device);
    ConnectionPill pill(feed);
    // The preferred size already limits the name, so this long name is cut even when the pill gets
    // all the width it asks for.
    pill.resize(pill.sizeHint());
    pill.show();
    QCoreApplication::processEvents();
    auto* name = pill.findChild<ElidedLabel*>(QStringLiteral("connectionPill.name"));
    auto* words = pill.findChild<ThemedLabel*>(QStringLiteral("connectionPill.words"));
    ASSERT_NE(name, nullptr);
    EXPECT_LE(name->width(), ConnectionPill::mostNameWidth);
    // U+2026 is the single ellipsis character, not three dots.
    EXPECT_TRUE(name->shownText().endsWith(QChar(0x2026)))
        << name->shownText().toStdString() << " at " << name->width();
    // Measures the shortened text itself, since one that ends in an ellipsis could still be too
    // wide for its label.
    EXPECT_LE(name->fontMetrics().horizontalAdvance(name->shownText()), name->width());
    EXPECT_GE(words->width(), words->sizeHint().width()) << "the state is never cut";
    // Screen readers get the whole name although the label is cut. This test sets no link, so
    // "Connected" comes from the feed's starting state.
    EXPECT_EQ(pill.accessibleName(), device.name + QStringLiteral(", Connected"));

    // Just 40 pixels above the minimum: the lost width has to come out of the name.
    pill.resize(pill.minimumSizeHint().width() + 40, pill.height());
    QCoreApplication::processEvents();
    EXPECT_TRUE(name->shownText().endsWith(QChar(0x2026)));
    EXPECT_GE(words->width(), words->sizeHint().width());
}

} // namespace
} // namespace tolm
