/*
 * Checks the card for lid-closed mode: its subtitle, its switch, its symbol and its countdown. The
 * subtitle rule is a static function tested from a table, while the fixture tests the live card
 * with a fake controller, recorded commands and a clock moved by hand. Turning the switch on only
 * opens a page, but turning it off saves the settings and then has them evaluated. The countdown
 * depends on the clock's timers, so time passes in these tests only when they advance it.
 */
#include "TolmMac/UI/Home/HomeAwakeCard.h"

#include "TolmMac/UI/Components/LineLimitedLabel.h"
#include "TolmMac/UI/Components/Switch.h"
#include "TolmMac/UI/Components/SymbolView.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "testsupport/ManualClock.h"
#include "testsupport/UI/Home/FakeHomeModels.h"
#include "testsupport/UI/RequireChild.h"

#include <QTest>

#include <gtest/gtest.h>

using tolm::testing::requireChild;

namespace tolm {
namespace {

// These sentences serve both the table and the live card tests, so the two can't come to expect
// different wording.
const QString holdingText =
    QStringLiteral("Your Mac stays awake with the lid closed, so your assistants stay reachable.");
const QString whileTasksText =
    QStringLiteral("On. Tolm keeps your Mac awake whenever Claude or Codex is working.");
const QString offText = QStringLiteral("Keep working and stay reachable with the lid closed.");

// Leaves the other settings at their defaults; without a second argument the mode has no end.
AwakeSettings withMode(AwakeMode mode, std::optional<double> until = std::nullopt) {
    AwakeSettings settings;
    settings.mode = mode;
    settings.until = until;
    return settings;
}

// The remaining time is in seconds and has no value when the hold has no end.
struct SubtitleRow {
    const char* name;
    AwakeMode mode;
    bool holding;
    std::optional<double> remaining;
    QString subtitle;
};

void PrintTo(const SubtitleRow& row, std::ostream* out) {
    *out << row.name;
}

class HomeAwakeCardSubtitle : public ::testing::TestWithParam<SubtitleRow> {};

TEST_P(HomeAwakeCardSubtitle, FollowsTheHoldAndTheMode) {
    const SubtitleRow& row = GetParam();
    // The settings passed here have no end, so a timed subtitle must come from the remaining
    // seconds alone.
    EXPECT_EQ(HomeAwakeCard::subtitle(withMode(row.mode), row.holding, row.remaining), row.subtitle);
}

QString awakeFor(const char* words) {
    return QStringLiteral("Awake for %1 more, even with the lid closed.").arg(QLatin1String(words));
}

// Times are rounded down. 2879 minutes are 47 h 59 min, one more makes 48 hours and switches to
// days, and 4319 min 59 s is a second short of three days, so it still reads 2 days. Zero minutes
// are left out, as in "2 h". A timed mode that isn't holding reads as off even with 600 seconds
// left, while whileTasksRun has a sentence of its own for waiting.
INSTANTIATE_TEST_SUITE_P(
    Holds, HomeAwakeCardSubtitle,
    ::testing::Values(
        SubtitleRow{"ninetyMinutes", AwakeMode::timed, true, 90 * 60, awakeFor("1 h 30 min")},
        SubtitleRow{"twoHours", AwakeMode::timed, true, 120 * 60, awakeFor("2 h")},
        SubtitleRow{"justUnderTwoDays", AwakeMode::timed, true, 2879 * 60, awakeFor("47 h 59 min")},
        SubtitleRow{"twoDays", AwakeMode::timed, true, 2880 * 60, awakeFor("2 days")},
        SubtitleRow{"stillTwoDays", AwakeMode::timed, true, 4319 * 60 + 59, awakeFor("2 days")},
        SubtitleRow{"underAMinute", AwakeMode::timed, true, 59.9, awakeFor("under a minute")},
        SubtitleRow{"untilTurnedOff", AwakeMode::untilTurnedOff, true, std::nullopt, holdingText},
        SubtitleRow{"whileTasksHolding", AwakeMode::whileTasksRun, true, std::nullopt, holdingText},
        SubtitleRow{"whileTasksWaiting", AwakeMode::whileTasksRun, false, std::nullopt, whileTasksText},
        SubtitleRow{"timedNotHolding", AwakeMode::timed, false, 600, offText},
        SubtitleRow{"off", AwakeMode::off, false, std::nullopt, offText}),
    [](const ::testing::TestParamInfo<SubtitleRow>& info) { return std::string(info.param.name); });

class HomeAwakeCardTest : public ::testing::Test {
protected:
    // Called by each test and not by SetUp, so a test can first prepare the state that the card
    // finds when it is built.
    void build() {
        card = std::make_unique<HomeAwakeCard>(awake, commands, clock);
        card->resize(320, card->sizeHint().height());
        card->show();
    }
    Switch* toggle() const { return card->findChild<Switch*>(QStringLiteral("awakeCard.switch")); }
    QString subtitle() const {
        return requireChild<LineLimitedLabel>(card, QStringLiteral("awakeCard.subtitle"))->text();
    }

    // The card comes last among the members, so it is destroyed before the clock and the fakes it
    // was built on.
    testing::ManualClock clock;
    FakeHomeAwake awake;
    FakeHomeCommands commands;
    std::unique_ptr<HomeAwakeCard> card;
};

TEST_F(HomeAwakeCardTest, TheSubtitleTakesAtMostTwoLines) {
    AwakeSettings settings;
    settings.mode = AwakeMode::untilTurnedOff;
    awake.setSettings(settings);
    awake.setHolding(true);
    build();
    // Narrower than in build(), so that the holding sentence has to wrap.
    card->setFixedWidth(180);
    QCoreApplication::processEvents();
    auto* line = card->findChild<LineLimitedLabel*>(QStringLiteral("awakeCard.subtitle"));
    ASSERT_NE(line, nullptr);
    EXPECT_LE(line->height(), 2 * line->fontMetrics().lineSpacing() + 2);
    EXPECT_EQ(line->lines(line->width()).size(), 2);
}

TEST_F(HomeAwakeCardTest, SwitchOnOpensTheLidClosedPageAndChangesNothing) {
    build();
    EXPECT_FALSE(toggle()->isChecked());
    // The click asks for a change that needs the page first: nothing is saved, and the switch must
    // return to off.
    QTest::mouseClick(toggle(), Qt::LeftButton);
    EXPECT_EQ(commands.calls, QStringList{QStringLiteral("page awake")});
    EXPECT_TRUE(awake.saved.isEmpty());
    EXPECT_FALSE(toggle()->isChecked()) << "the switch shows the settings, which did not change";
}

TEST_F(HomeAwakeCardTest, SwitchOffInTimedModeClearsTheEndAndEvaluatesAtOnce) {
    AwakeSettings timed = withMode(AwakeMode::timed, 1'700'003'600.0);
    // Fields that switching off must leave alone get values of their own, so the comparison below
    // notices if they are reset.
    timed.chosenDuration = 3600;
    timed.acknowledgedSafety = true;
    awake.setSettings(timed);
    awake.setHolding(true);
    awake.setRemaining(3600);
    build();
    EXPECT_TRUE(toggle()->isChecked());
    QTest::mouseClick(toggle(), Qt::LeftButton);
    ASSERT_EQ(awake.saved.size(), 1);
    AwakeSettings expected = timed;
    expected.mode = AwakeMode::off;
    expected.until.reset();
    EXPECT_EQ(awake.saved.first(), expected) << "only the mode and the end change";
    // The order counts: the evaluation has to come after the save, or it would still judge the
    // timed mode.
    EXPECT_EQ(awake.calls, (QStringList{QStringLiteral("save"), QStringLiteral("evaluate")}));
    // Unlike switching on, switching off needs no page.
    EXPECT_TRUE(commands.calls.isEmpty());
    EXPECT_FALSE(toggle()->isChecked());
}

TEST_F(HomeAwakeCardTest, TheWholeCardOpensTheLidClosedPage) {
    awake.setSettings(withMode(AwakeMode::whileTasksRun));
    build();
    EXPECT_TRUE(toggle()->isChecked());
    EXPECT_EQ(subtitle(), whileTasksText);
    // Aims 4 pixels above the bottom edge, far from the title, to show that the card reacts as a
    // whole.
    QTest::mouseClick(card.get(), Qt::LeftButton, {}, QPoint(card->width() / 2, card->height() - 4));
    EXPECT_EQ(commands.calls, QStringList{QStringLiteral("page awake")});
    card->setFocus();
    QTest::keyClick(card.get(), Qt::Key_Return);
    // The Return key added a second call, so the keyboard does the same as the mouse.
    EXPECT_EQ(commands.calls.size(), 2);
    EXPECT_EQ(card->accessibleName(), QStringLiteral("Lid-closed mode"));
    EXPECT_EQ(card->accessibleDescription(), whileTasksText);
}

TEST_F(HomeAwakeCardTest, HoldingShowsTheFilledMoon) {
    build();
    auto* symbol = card->findChild<SymbolView*>(QStringLiteral("awakeCard.symbol"));
    EXPECT_EQ(symbol->symbol(), QStringLiteral("moon.stars"));
    EXPECT_EQ(symbol->color(), Theme::Name::secondary);
    // The hold begins after the card is built, so symbol, color and subtitle must all follow a
    // live change.
    awake.setHolding(true);
    EXPECT_EQ(symbol->symbol(), QStringLiteral("moon.stars.fill"));
    EXPECT_EQ(symbol->color(), Theme::Name::awake);
    // No mode was set in this test; the hold alone is enough for this sentence.
    EXPECT_EQ(subtitle(), holdingText);
}

TEST_F(HomeAwakeCardTest, RemainingTimeCountsDownWithoutOtherChanges) {
    awake.setSettings(withMode(AwakeMode::timed, 1'700'005'400.0));
    awake.setHolding(true);
    // 5420 seconds: 20 seconds above a full 90 minutes, so the shown minute is due to change 20
    // seconds later.
    awake.setRemaining(90 * 60 + 20);
    build();
    EXPECT_EQ(subtitle(), awakeFor("1 h 30 min"));
    // Time passes; the controller reports nothing, but the card reads again when the minute turns.
    awake.setRemainingQuietly(89 * 60 + 59);
    // In milliseconds, one past those 20 seconds. The card then reads 5399 seconds, which rounds
    // down to 1 h 29 min.
    clock.advance(20'001);
    EXPECT_EQ(subtitle(), awakeFor("1 h 29 min"));
    awake.setRemainingQuietly(45);
    // From 5399 seconds the next minute turns after 59 seconds, which this step of 60 covers.
    clock.advance(60'000);
    EXPECT_EQ(subtitle(), awakeFor("under a minute"));
    awake.setHolding(false);
    // The end of the hold must cancel the timer, or the card would keep waking up with nothing to
    // count.
    EXPECT_EQ(clock.pendingTimers(), 0) << "no countdown without a hold";
}

} // namespace
} // namespace tolm
