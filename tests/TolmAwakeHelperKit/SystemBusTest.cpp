/*
 * Runs the polkit and logind clients against fakes published on a private message bus, so their
 * answers come through real D-Bus calls. A test publishes a fake under its well-known name first,
 * then hands the client its own connection and compares the result. Tests that publish nothing
 * expect a refusal or no value at all.
 */
#include "TolmAwakeHelperKit/LogindLidPolicy.h"
#include "TolmAwakeHelperKit/PolkitHoldAuthority.h"
#include "testsupport/Platform/FakeLogind.h"
#include "testsupport/Platform/FakePolkitAuthority.h"
#include "testsupport/Platform/PrivateMessageBus.h"
#include "testsupport/RunTask.h"

#include <QDBusConnection>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using namespace tolm;
using tolm::testing::FakeLogind;
using tolm::testing::FakePolkitAuthority;
using tolm::testing::waitUntil;

class SystemBus : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so a machine where the bus cannot
        // start reports skips instead of failures.
        if (!bus.isRunning()) {
            GTEST_SKIP() << "dbus-daemon could not be started";
        }
    }

    // Turns the callback into a return value by waiting until it has run. An empty result means no
    // answer came, and it compares unequal to false, so silence cannot pass for a refusal.
    std::optional<bool> authorize(PolkitHoldAuthority& authority, const PeerCredentials& peer) {
        std::optional<bool> answer;
        authority.authorize(peer, [&](bool allowed) { answer = allowed; });
        waitUntil([&] { return answer.has_value(); });
        return answer;
    }

    // The fixture is built anew for each test, so a name published in one test is gone in the
    // next.
    PrivateMessageBus bus;
};

TEST_F(SystemBus, ThePolicyKitDecidesForTheCallingProcessByIdAndStartTime) {
    FakePolkitAuthority authority;
    // User 1000 is approved, so the question for 1001 must come back false.
    authority.allowed = {1000};
    authority.publish(bus, QStringLiteral("org.freedesktop.PolicyKit1"),
                      QStringLiteral("/org/freedesktop/PolicyKit1/Authority"));
    PolkitHoldAuthority polkit(bus.connect(QStringLiteral("daemon")));

    EXPECT_EQ(authorize(polkit, PeerCredentials{4242, 1000, 1000, 987654}), true);
    EXPECT_EQ(authorize(polkit, PeerCredentials{4243, 1001, 1001, 987655}), false);
    const auto questions = authority.questions();
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions[0].subjectKind, "unix-process");
    EXPECT_EQ(questions[0].pid, 4242u);
    EXPECT_EQ(questions[0].startTime, 987654u);
    EXPECT_EQ(questions[0].uid, 1000);
    EXPECT_EQ(questions[0].action, "com.ardenfel.tolm.mac.awake.hold");
    EXPECT_EQ(questions[0].flags, 0u); // nobody is asked for a password on the caller's behalf

    // Without a start time a reused process id could pass for the caller: refused without asking.
    EXPECT_EQ(authorize(polkit, PeerCredentials{4242, 1000, 1000, 0}), false);
    EXPECT_EQ(authority.questions().size(), 2);
}

TEST_F(SystemBus, NoPolicyKitMeansNoHold) {
    PolkitHoldAuthority polkit(bus.connect(QStringLiteral("daemon")));
    EXPECT_EQ(authorize(polkit, PeerCredentials{4242, 1000, 1000, 987654}), false);
}

TEST_F(SystemBus, LogindsLidSettingsGiveTheClosedLidAction) {
    FakeLogind logind({{QStringLiteral("HandleLidSwitch"), QStringLiteral("suspend")},
                       {QStringLiteral("HandleLidSwitchExternalPower"), QStringLiteral("ignore")},
                       {QStringLiteral("HandleLidSwitchDocked"), QStringLiteral("ignore")},
                       {QStringLiteral("Docked"), false}});
    logind.publish(bus, QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"));
    LogindLidPolicy policy(bus.connect(QStringLiteral("daemon")));
    // The argument picks the setting: false gives the suspend of HandleLidSwitch, true the ignore
    // set for external power. Docked is false here.
    EXPECT_EQ(policy.closedLidAction(false), "suspend");
    EXPECT_EQ(policy.closedLidAction(true), "ignore");
}

TEST_F(SystemBus, NoLogindMeansNoKnownAction) {
    LogindLidPolicy policy(bus.connect(QStringLiteral("daemon")));
    EXPECT_EQ(policy.closedLidAction(false), std::nullopt);
}

} // namespace
