/*
 * Moves a hand-driven clock past a shown toast and counts how often the toast asks to be
 * dismissed. The fixture's connection raises dismissed for each dismissRequested, so the tests of
 * the wait show the toast, advance the clock and compare the count. The last two tests leave the
 * clock alone and check the look of the tones and the width limit.
 */
#include "TolmMac/UI/Components/NoticeToast.h"

#include "testsupport/ManualClock.h"

#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

namespace tolm {
namespace {

class NoticeToastTest : public ::testing::Test {
protected:
    static ToastNotice notice(const char* id, ToastNotice::Tone tone = ToastNotice::Tone::info,
                              const QString& text = QStringLiteral("Starting the connector…")) {
        return ToastNotice{QString::fromLatin1(id), tone, text};
    }

    // Stays above toast, since members are initialised in declaration order and toast takes the
    // clock in its initialiser.
    testing::ManualClock clock;
    int dismissed = 0;
    NoticeToast toast{notice("a"), clock};
    QMetaObject::Connection counting =
        QObject::connect(&toast, &NoticeToast::dismissRequested, [this] { ++dismissed; });
};

TEST_F(NoticeToastTest, LeftAloneItDismissesOnceAfterSixSeconds) {
    toast.show();
    clock.advance(5999);
    EXPECT_EQ(dismissed, 0);
    clock.advance(1);
    EXPECT_EQ(dismissed, 1);
    // Ten more waits' worth of time must add nothing, so the request is not repeated.
    clock.advance(60000);
    EXPECT_EQ(dismissed, 1);
}

TEST_F(NoticeToastTest, CloseButtonDismissesAtOnceAndStopsTheWait) {
    toast.show();
    auto* close = toast.findChild<QAbstractButton*>(QStringLiteral("noticeToast.dismiss"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->accessibleName(), QStringLiteral("Dismiss"));
    close->click();
    EXPECT_EQ(dismissed, 1);
    clock.advance(6000);
    EXPECT_EQ(dismissed, 1);
}

TEST_F(NoticeToastTest, ReplacementGetsAFullSixSecondsOfItsOwn) {
    toast.show();
    clock.advance(4000);
    // The new id restarts the wait: the next 5999 ms end 9999 ms after show(), well past the first
    // notice's limit of 6000, yet nothing may have fired.
    toast.setNotice(notice("b", ToastNotice::Tone::warning));
    clock.advance(5999);
    EXPECT_EQ(dismissed, 0);
    clock.advance(1);
    EXPECT_EQ(dismissed, 1);
}

TEST_F(NoticeToastTest, SameIdDoesNotRestartTheWait) {
    toast.show();
    clock.advance(4000);
    // Only the text differs, so the 4000 ms already waited still count and 2000 more reach 6000.
    toast.setNotice(notice("a", ToastNotice::Tone::info, QStringLiteral("Changed text")));
    clock.advance(2000);
    EXPECT_EQ(dismissed, 1);
}

TEST_F(NoticeToastTest, HiddenToastCallsNothingAndStartsAfreshWhenShownAgain) {
    toast.show();
    clock.advance(3000);
    toast.hide();
    clock.advance(10000);
    EXPECT_EQ(dismissed, 0);
    // Showing again needs the full 6000 ms, not the 3000 that were left when it was hidden.
    toast.show();
    clock.advance(5999);
    EXPECT_EQ(dismissed, 0);
    clock.advance(1);
    EXPECT_EQ(dismissed, 1);
}

TEST_F(NoticeToastTest, ToneChoosesSymbolAndColour) {
    EXPECT_EQ(NoticeToast::look(ToastNotice::Tone::info).symbol, QStringLiteral("info.circle.fill"));
    EXPECT_EQ(NoticeToast::look(ToastNotice::Tone::info).color, Theme::Name::accent);
    EXPECT_EQ(NoticeToast::look(ToastNotice::Tone::success).symbol, QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(NoticeToast::look(ToastNotice::Tone::success).color, Theme::Name::success);
    EXPECT_EQ(NoticeToast::look(ToastNotice::Tone::warning).symbol,
              QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_EQ(NoticeToast::look(ToastNotice::Tone::warning).color, Theme::Name::warning);
}

TEST_F(NoticeToastTest, NeverWiderThanItsLimit) {
    toast.setNotice(notice("long", ToastNotice::Tone::warning, QString(400, QLatin1Char('w'))));
    toast.resize(2000, 40);
    EXPECT_LE(toast.width(), NoticeToast::maximumWidth);
    EXPECT_LE(toast.sizeHint().width(), NoticeToast::maximumWidth);
}

} // namespace
} // namespace tolm
