/*
 * Checks that work handed to AfterFirstFrame runs once: after the window's first paint, or at a
 * time limit if no paint comes. Painting needs real events, while the limit runs on a manual
 * clock.
 */
#include "TolmMac/UI/Shell/AfterFirstFrame.h"

#include "testsupport/ManualClock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QWidget>

#include <gtest/gtest.h>

using tolm::AfterFirstFrame;
using tolm::testing::ManualClock;

namespace {

class CountedWindow final : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST(AfterFirstFrame, WorkWaitsForTheFirstFrameAndRunsOnce) {
    ManualClock clock;
    CountedWindow window;
    window.resize(320, 200);
    int runs = 0;
    int paintsBeforeWork = 0;
    AfterFirstFrame after(window, clock, [&] {
        ++runs;
        // Notes how many paints had happened when the work ran, which proves the order.
        paintsBeforeWork = window.paints;
    });
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);

    window.show();
    EXPECT_EQ(runs, 0); // never from within show()
    // A real-time bound, so that a window that never paints fails the test instead of hanging it.
    QDeadlineTimer deadline(5000);
    while (runs == 0 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(runs, 1);
    EXPECT_GE(paintsBeforeWork, 1);
    // The timer for the limit must be gone, or it would run the work again.
    EXPECT_EQ(clock.pendingTimers(), 0);

    window.hide();
    window.show();
    QCoreApplication::processEvents();
    clock.advance(AfterFirstFrame::longestWaitMilliseconds * 2);
    EXPECT_EQ(runs, 1);
}

TEST(AfterFirstFrame, AWindowNeverShownHoldsTheWorkBackOnlyUntilTheLimit) {
    ManualClock clock;
    QWidget window;
    int runs = 0;
    AfterFirstFrame after(window, clock, [&] { ++runs; });
    clock.advance(AfterFirstFrame::longestWaitMilliseconds - 1);
    EXPECT_EQ(runs, 0);
    clock.advance(1);
    EXPECT_EQ(runs, 1);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

} // namespace
