/*
 * Checks the two ways of changing the login entry and the notice that follows a refusal.
 * setEnabled acts on the desktop at once, while setWanted only keeps a wish that registerWanted
 * later carries out. Both report through a shared NoticeBoard.
 */
#include "TolmMac/App/LoginItem.h"

#include "TolmMac/App/NoticeBoard.h"
#include "testsupport/Platform/FakeLaunchAtLogin.h"

#include <QSignalSpy>

#include <gtest/gtest.h>
#include <stdexcept>

namespace tolm::testing {
namespace {

// A desktop that refuses without words of its own.
class SilentlyRefusingLaunchAtLogin final : public LaunchAtLogin {
public:
    bool isEnabled() const override { return false; }
    // The exception is not one with a sentence meant for the user, so its text must not reach the
    // notice.
    void set(bool) override { throw std::runtime_error("denied"); }
};

TEST(LoginItem, TheSettingsChangeSaysOneSentenceWhenTheDesktopRefuses) {
    FakeLaunchAtLogin desktop;
    NoticeBoard notices;
    LoginItem item(desktop, notices);
    item.setEnabled(true);
    EXPECT_TRUE(item.enabled());
    EXPECT_FALSE(notices.notice().has_value());

    desktop.fails = true;
    item.setEnabled(false);
    EXPECT_TRUE(item.enabled()) << "a refusal leaves the entry as it was";
    ASSERT_TRUE(notices.notice().has_value());
    EXPECT_EQ(notices.notice()->tone, Notice::Tone::warning);
    EXPECT_EQ(notices.notice()->text, LoginItem::changeFailed);
}

TEST(LoginItem, OnboardingRegistersOnlyWhatIsWantedAndSaysWhyItCouldNot) {
    FakeLaunchAtLogin desktop;
    NoticeBoard notices;
    LoginItem item(desktop, notices);
    EXPECT_TRUE(item.wanted()) << "on until the user turns it off";
    QSignalSpy wantedChanges(&item, &LoginItem::wantedChanged);
    item.setWanted(false);
    // Repeating the same value emits no second signal.
    item.setWanted(false);
    EXPECT_EQ(wantedChanges.size(), 1);
    item.registerWanted();
    EXPECT_TRUE(desktop.calls.isEmpty());

    item.setWanted(true);
    desktop.fails = true;
    item.registerWanted();
    // A single recorded call shows that setWanted(true) alone did not touch the desktop, and that
    // the refused attempt was still made.
    EXPECT_EQ(desktop.calls, QList<bool>{true});
    ASSERT_TRUE(notices.notice().has_value());
    EXPECT_EQ(notices.notice()->text, QStringLiteral("Login items could not be changed."))
        << "the desktop's own words";

    SilentlyRefusingLaunchAtLogin silent;
    LoginItem quiet(silent, notices);
    // The board still holds the earlier refusal, so the fallback sentence has to replace it.
    quiet.registerWanted();
    EXPECT_EQ(notices.notice()->text, LoginItem::addFailed);

    desktop.fails = false;
    // Cleared first, so that an empty board afterwards shows the success added no notice.
    notices.setNotice(std::nullopt);
    item.registerWanted();
    EXPECT_TRUE(desktop.enabled);
    EXPECT_FALSE(notices.notice().has_value());
}

} // namespace
} // namespace tolm::testing
