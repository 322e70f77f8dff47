#include "TolmMac/UI/Components/LaunchSplashArtwork.h"
#include "TolmMac/UI/Components/LaunchSplashTiming.h"
#include "TolmMac/UI/Components/LaunchSplashView.h"
#include "TolmMac/UI/Components/Theme.h"
#include "testsupport/ManualClock.h"

#include <QAccessible>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>
#include <ostream>

namespace tolm {
namespace {

// A timeline of the timing loop polled every 30 ms from 0; ready turns true at readyAt (never when negative).
struct TimingRow {
    const char* name;
    double readyAt;
    bool reduceMotion;
    double opensAt;
    double finishesAt;
    friend void PrintTo(const TimingRow& row, std::ostream* out) { *out << row.name; }
};

class SplashTimingTest : public ::testing::TestWithParam<TimingRow> {};

TEST_P(SplashTimingTest, OpensAndFinishesOnTime) {
    const TimingRow& row = GetParam();
    LaunchSplashTiming timing(100.0);
    std::optional<double> finishedAt;
    for (int step = 0; step < 400 && !finishedAt.has_value(); ++step) {
        const double elapsed = step * 0.03;
        const bool ready = row.readyAt >= 0 && elapsed >= row.readyAt;
        if (timing.poll(100.0 + elapsed, ready, row.reduceMotion) == LaunchSplashTiming::Step::finished) {
            finishedAt = elapsed;
        }
    }
    ASSERT_TRUE(timing.opening().has_value());
    EXPECT_NEAR(*timing.opening() - 100.0, row.opensAt, 0.031);
    EXPECT_GE(*timing.opening() - 100.0, row.opensAt - 1e-9);
    ASSERT_TRUE(finishedAt.has_value());
    EXPECT_NEAR(*finishedAt, row.finishesAt, 0.061);
    EXPECT_EQ(timing.poll(200, true, row.reduceMotion), LaunchSplashTiming::Step::finished);
}

INSTANTIATE_TEST_SUITE_P(Timeline, SplashTimingTest,
                         ::testing::Values(TimingRow{"readyEarly", 0, false, 2.31, 3.01},
                                           TimingRow{"neverReady", -1, false, 4.5, 5.2},
                                           TimingRow{"readyAtThreeSeconds", 3.0, false, 3.0, 3.7},
                                           TimingRow{"reduceMotionNotReady", -1, true, 0.45, 0.66},
                                           TimingRow{"reduceMotionReady", 0, true, 0.45, 0.66}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SplashTimingTest, ReduceMotionDuringTheOpeningShortensIt) {
    LaunchSplashTiming timing(0);
    EXPECT_EQ(timing.poll(2.4, true, false), LaunchSplashTiming::Step::opening);
    EXPECT_NEAR(timing.reveal(2.5, false), 0.1 / 0.7, 1e-9);
    EXPECT_NEAR(timing.reveal(2.5, true), 0.5, 1e-9);
    EXPECT_EQ(timing.poll(2.6, true, true), LaunchSplashTiming::Step::finished);
}

class SplashViewTest : public ::testing::Test {
protected:
    void TearDown() override { Theme::setReduceMotion(false); }
    testing::ManualClock clock;
};

TEST_F(SplashViewTest, ReadyChangeRestartsTheLoopWithTheSameStart) {
    LaunchSplashView view(false, clock, clock);
    QSignalSpy finished(&view, &LaunchSplashView::finished);
    clock.advance(3000);
    EXPECT_FALSE(view.timing().opening().has_value());
    view.setReady(true);
    ASSERT_TRUE(view.timing().opening().has_value());
    EXPECT_NEAR(*view.timing().opening() - view.timing().started(), 3.0, 1e-9);
    clock.advance(690);
    EXPECT_EQ(finished.count(), 0);
    clock.advance(30);
    EXPECT_EQ(finished.count(), 1);
    clock.advance(5000);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(SplashViewTest, CoversWhatIsBeneathUntilItOpensAndDrawsFramesOnlyOnScreen) {
    LaunchSplashView view(false, clock, clock);
    view.resize(400, 300);
    EXPECT_TRUE(view.testAttribute(Qt::WA_OpaquePaintEvent));
    view.show();
    EXPECT_TRUE(view.isAnimating());
    view.hide();
    EXPECT_FALSE(view.isAnimating());
    view.show();
    EXPECT_TRUE(view.isAnimating());
    clock.advance(3000);
    view.setReady(true);
    ASSERT_TRUE(view.timing().opening().has_value());
    // The opening fades the splash: what is beneath shows through.
    EXPECT_FALSE(view.testAttribute(Qt::WA_OpaquePaintEvent));
    view.skip();
    EXPECT_FALSE(view.isAnimating());
    view.hide();
    view.show();
    EXPECT_FALSE(view.isAnimating());
}

TEST_F(SplashViewTest, EscapeClickAndSkipFinishAtOnceAndOnlyOnce) {
    for (int way = 0; way < 3; ++way) {
        LaunchSplashView view(false, clock, clock);
        view.resize(400, 300);
        QSignalSpy finished(&view, &LaunchSplashView::finished);
        clock.advance(200);
        if (way == 0) {
            QTest::keyClick(&view, Qt::Key_Escape);
        } else if (way == 1) {
            QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(10, 10));
        } else {
            view.skip();
        }
        EXPECT_EQ(finished.count(), 1) << way;
        clock.advance(6000);
        view.skip();
        EXPECT_EQ(finished.count(), 1) << way;
    }
    LaunchSplashView labelled(false, clock, clock);
    EXPECT_EQ(labelled.accessibleName(), QStringLiteral("Opening Tolm"));
    EXPECT_EQ(labelled.accessibleDescription(), QStringLiteral("Press Escape to skip the animation."));
}

TEST_F(SplashViewTest, AccessibilityReadsOneElementWhoseActionSkips) {
    LaunchSplashView view(false, clock, clock);
    QSignalSpy finished(&view, &LaunchSplashView::finished);
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Opening Tolm"));
    EXPECT_EQ(element->text(QAccessible::Description), QStringLiteral("Press Escape to skip the animation."));
    EXPECT_EQ(element->childCount(), 0);
    QAccessibleActionInterface* actions = element->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->actionNames(), QStringList{QStringLiteral("Skip animation")});
    actions->doAction(QStringLiteral("Skip animation"));
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(SplashViewTest, ReduceMotionOpensEarlyEvenWhenNotReady) {
    Theme::setReduceMotion(true);
    LaunchSplashView view(false, clock, clock);
    QSignalSpy finished(&view, &LaunchSplashView::finished);
    clock.advance(450);
    EXPECT_TRUE(view.timing().opening().has_value());
    clock.advance(210);
    EXPECT_EQ(finished.count(), 1);
}

QImage frame(double elapsed, double reveal, bool reduced, QSize size = QSize(400, 300)) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    LaunchSplashArtwork::draw(painter, QSizeF(size), elapsed, reveal, reduced);
    return image;
}

TEST(SplashArtworkTest, BackgroundIsGoneOnceTheRevealPassesFiftyFivePercent) {
    // Before any tile has appeared only the background is drawn at the edge.
    EXPECT_EQ(frame(0, 0, false).pixelColor(2, 298), LaunchSplashArtwork::background());
    EXPECT_EQ(frame(0, 0.55, false).pixelColor(2, 298).alpha(), 0);
    EXPECT_EQ(frame(3, 1, true).pixelColor(2, 298).alpha(), 0);
}

TEST(SplashArtworkTest, StillMarkWithReducedMotionSitsAtTheCentre) {
    const QImage still = frame(0, 0, true);
    // The mark is 100 wide around (200, 135); its top triangle covers the centre line just above.
    EXPECT_EQ(still.pixelColor(200, 125), LaunchSplashArtwork::porcelain());
    EXPECT_EQ(still.pixelColor(140, 135), LaunchSplashArtwork::background());
}

TEST(SplashArtworkTest, WordMarkAppearsFromOnePointThirtyFiveSeconds) {
    auto wordPixels = [](const QImage& image) {
        int count = 0;
        for (int y = 200; y < 240; ++y) {
            for (int x = 150; x < 250; ++x) {
                const QColor c = image.pixelColor(x, y);
                count += c.red() > 150 ? 1 : 0;
            }
        }
        return count;
    };
    EXPECT_EQ(wordPixels(frame(1.3, 0, false)), 0);
    EXPECT_GT(wordPixels(frame(1.8, 0, false)), 50);
}

TEST(SplashArtworkTest, TileCountDoesNotGrowWithTheWindow) {
    EXPECT_LT(LaunchSplashArtwork::maximumTiles(QSizeF(4000, 3000)),
              2 * LaunchSplashArtwork::maximumTiles(QSizeF(1220, 800)));
    EXPECT_DOUBLE_EQ(LaunchSplashArtwork::smoothstep(std::nan("")), 0);
    EXPECT_DOUBLE_EQ(LaunchSplashArtwork::smoothstep(-1), 0);
    EXPECT_DOUBLE_EQ(LaunchSplashArtwork::smoothstep(2), 1);
    EXPECT_DOUBLE_EQ(LaunchSplashArtwork::smoothstep(0.5), 0.5);
}

} // namespace
} // namespace tolm
