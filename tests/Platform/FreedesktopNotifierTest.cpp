/*
 * Tests the desktop notifier against a fake notification server on a private message bus, so the
 * user's real desktop is not involved. The notifier and the server use separate connections, and
 * the server records each call with the id it gave. Tests post, wait until enough calls have
 * arrived, then compare the records or send clicks and closings back. The ids tie this together:
 * replacing, clicking and forgetting all depend on the notifier matching them to its own
 * identifiers.
 */
#include "Platform/FreedesktopNotifier.h"

#include "testsupport/Platform/NotificationServer.h"
#include "testsupport/RunTask.h"

#include <QSignalSpy>

#include <gtest/gtest.h>
#include <memory>

namespace tolm::testing {
namespace {

const QString applicationId = QStringLiteral("com.ardenfel.tolm.mac");

class Notifications : public ::testing::Test {
protected:
    // Skipping here also skips the test body, so the null server and notifier are not used when
    // the bus could not start.
    void SetUp() override {
        if (!bus.isRunning()) {
            GTEST_SKIP() << "dbus-daemon is not installed";
        }
        // Announcing "body-markup" is what makes the notifier escape bodies in these tests.
        server = std::make_unique<NotificationServer>(
            bus.connect(QStringLiteral("server")),
            QStringList{QStringLiteral("body"), QStringLiteral("body-markup"), QStringLiteral("actions")});
        ASSERT_TRUE(server->registerOnBus());
        notifier = std::make_unique<FreedesktopNotifier>(bus.connect(QStringLiteral("client")), applicationId,
                                                         QStringLiteral("Tolm"));
    }

    // Waits for at least this many calls, since a post reaches the server over the bus some time
    // after post returns.
    bool received(qsizetype count) {
        return waitUntil([&] { return server->calls.size() >= count; });
    }

    // Declared first so that it is destroyed last, after the server and the notifier that are
    // connected to it.
    PrivateMessageBus bus;
    std::unique_ptr<NotificationServer> server;
    std::unique_ptr<FreedesktopNotifier> notifier;
};

TEST_F(Notifications, AvailableOnlyWithAnIdentifierAndAServerOnTheBus) {
    EXPECT_TRUE(notifier->available());
    EXPECT_FALSE(
        FreedesktopNotifier(bus.connect(QStringLiteral("anonymous")), std::nullopt, "Tolm").available());
    // A name on the bus can be released only by the connection that owns it, so this depends on
    // "server" giving back the connection made in SetUp.
    ASSERT_TRUE(bus.connect(QStringLiteral("server")).unregisterService(FreedesktopNotifier::service));
    EXPECT_FALSE(notifier->available());
}

TEST_F(Notifications, ASecondPostWithTheSameIdentifierReplacesTheFirst) {
    const UserNotification first{
        "decision-a", "Claude needs your OK", "Run tests · tolm", {{"page", "sessions"}}};
    notifier->post(first);
    ASSERT_TRUE(received(1));
    // A copy, because the list grows with the later posts and a reference into it could be left
    // dangling.
    const NotificationServer::Call sent = server->calls.first();
    EXPECT_EQ(sent.applicationName, QStringLiteral("Tolm"));
    // Zero tells the server that this is a new notification.
    EXPECT_EQ(sent.replaces, 0u);
    EXPECT_EQ(sent.summary, first.title);
    EXPECT_EQ(sent.body, first.body);
    // The "default" action is what a server reports when the notification itself is clicked, so
    // without it a click would not come back.
    EXPECT_TRUE(sent.actions.contains(QStringLiteral("default")));
    EXPECT_EQ(sent.hints.value(QStringLiteral("desktop-entry")).toString(), applicationId);

    // A different identifier in between shows that replacing goes by identifier and not by
    // whatever was posted last: the third call must replace the first.
    notifier->post({"decision-b", "Codex needs your OK", "Other", {}});
    notifier->post({"decision-a", "Claude needs your OK", "Run tests again", {{"page", "sessions"}}});
    ASSERT_TRUE(received(3));
    EXPECT_EQ(server->calls[1].replaces, 0u);
    EXPECT_EQ(server->calls[2].replaces, sent.id);
    EXPECT_NE(server->calls[1].id, sent.id);
}

TEST_F(Notifications, APostWhileTheFirstIsUnansweredStillReplacesIt) {
    // Nothing is awaited between the two posts, so the server's id for the first is not yet known
    // when the second is made. The second call must still carry that id, and both texts must
    // arrive in order.
    notifier->post({"awake-1.0", "Lid-closed mode ended", "One", {}});
    notifier->post({"awake-1.0", "Lid-closed mode ended", "Two", {}});
    ASSERT_TRUE(received(2));
    EXPECT_EQ(server->calls[1].replaces, server->calls[0].id);
    EXPECT_EQ(server->calls[1].body, QStringLiteral("Two"));
}

TEST_F(Notifications, AClickComesBackWithTheIdentifierAndUserInfo) {
    QSignalSpy clicks(notifier.get(), &Notifier::clicked);
    notifier->post({"done-mac/claude/s-1", "Claude finished", "Fix · ~/work", {{"page", "sessions"}}});
    notifier->post({"disconnected", "Tolm lost its connection", "Open Tolm to reconnect.", {}});
    ASSERT_TRUE(received(2));

    // An action other than the default one and an id the notifier never received come first; both
    // must be ignored. The third click is the one that counts.
    server->click(server->calls[0].id, QStringLiteral("other-action"));
    server->click(999);
    server->click(server->calls[0].id);
    ASSERT_TRUE(waitUntil([&] { return clicks.count() == 1; }));
    EXPECT_EQ(clicks.first().at(0).toString(), QStringLiteral("done-mac/claude/s-1"));
    EXPECT_EQ(clicks.first().at(1).toMap(), (QVariantMap{{"page", "sessions"}}));

    // After closing, the click on the second notification must have no effect. The click on the
    // first follows it and is still reported, which shows that an earlier click did not make the
    // notifier forget it.
    server->close(server->calls[1].id);
    server->click(server->calls[1].id);
    server->click(server->calls[0].id);
    ASSERT_TRUE(waitUntil([&] { return clicks.count() == 2; }));
    EXPECT_EQ(clicks.last().at(0).toString(), QStringLiteral("done-mac/claude/s-1"))
        << "a closed one is forgotten";
}

TEST_F(Notifications, BodiesAreEscapedForServersThatReadMarkup) {
    notifier->post({"decision-x", "Claude needs your OK", "Run <b>rm</b> & more", {}});
    ASSERT_TRUE(received(1));
    EXPECT_EQ(server->calls.first().body, QStringLiteral("Run &lt;b&gt;rm&lt;/b&gt; &amp; more"));
    // The false stands for a server without markup, which would show the escapes literally, so the
    // text stays as it is.
    EXPECT_EQ(FreedesktopNotifier::bodyText("a <b>", false), QStringLiteral("a <b>"));
}

} // namespace
} // namespace tolm::testing
