/*
 * Covers how the application starts, stays reachable and ends: the quit sequence, the single
 * running instance, the tray icon and the registration of the link scheme. The instance tests talk
 * over real local sockets, so each fixture makes its own names and waits for signals with a time
 * limit. The quit tests count calls to the two callbacks, and the tray tests read signals and the
 * fake model.
 */
#include "ShellTestFixture.h"
#include "TolmMac/Auth/AuthCallbackServer.h"
#include "TolmMac/UI/Shell/QuitController.h"
#include "TolmMac/UI/Shell/SchemeHandlerRegistration.h"
#include "TolmMac/UI/Shell/SingleInstance.h"
#include "TolmMac/UI/Shell/TrayIcon.h"
#include "testsupport/TemporaryFolder.h"
#include "testsupport/UI/RequireChild.h"

#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QUuid>
#include <qcoro/qcorotimer.h>

using tolm::testing::requireChild;

namespace tolm {
namespace {

// Adds twelve hex digits of a random id, so that tests running side by side, or a running
// application, do not share a socket name.
QString uniqueName(const QString& base) {
    return base + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

TEST(QuitControllerTest, FirstRequestPreparesThenEndsASecondEndsAtOnce) {
    int prepared = 0;
    int terminated = 0;
    std::optional<std::coroutine_handle<>> waiting;
    // An awaitable that is never ready: it stores the handle of the suspended coroutine and leaves
    // it there. The preparation therefore hangs until the test resumes it.
    struct Hold {
        std::optional<std::coroutine_handle<>>& slot;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { slot = handle; }
        void await_resume() const noexcept {}
    };
    QuitController quit(
        [&]() -> QCoro::Task<> {
            ++prepared;
            Hold hold{waiting};
            co_await hold;
        },
        [&] { ++terminated; });
    quit.requestQuit();
    EXPECT_TRUE(quit.isQuitting());
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(terminated, 0);
    // The preparation hangs; a second request does not wait for it.
    quit.requestQuit();
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(terminated, 1);
    ASSERT_TRUE(waiting.has_value());
    // The preparation finishes late, after the application has already been told to end. It must
    // not end it a second time.
    waiting->resume();
    EXPECT_EQ(terminated, 1);
}

TEST(QuitControllerTest, PreparationFinishingEndsTheApplicationOnce) {
    int terminated = 0;
    // This preparation finishes without suspending, so the end comes before requestQuit returns.
    QuitController quit([]() -> QCoro::Task<> { co_return; }, [&] { ++terminated; });
    quit.requestQuit();
    EXPECT_EQ(terminated, 1);
}

TEST(QuitControllerTest, AFailedPreparationStillEnds) {
    int terminated = 0;
    QuitController quit(
        []() -> QCoro::Task<> {
            throw std::runtime_error("boom");
            // Never reached, but it makes the lambda a coroutine. The exception then ends up in
            // the task instead of leaving the call itself.
            co_return;
        },
        [&] { ++terminated; });
    quit.requestQuit();
    EXPECT_EQ(terminated, 1);
}

class SingleInstanceTest : public ::testing::Test {
protected:
    QString instanceName = uniqueName(QStringLiteral("tolm-test-instance-"));
    QString callbackName = uniqueName(QStringLiteral("tolm-test-callback-"));
};

TEST_F(SingleInstanceTest, OnlyTheFirstListensAndALaterLaunchHandsOverItsArguments) {
    SingleInstance first(instanceName);
    ASSERT_TRUE(first.listen());
    SingleInstance second(instanceName);
    EXPECT_FALSE(second.listen());
    // The spy has to be in place before the hand-over, or it could miss the signal.
    QSignalSpy activated(&first, &SingleInstance::activated);
    // Spaces, quotes and a non-ASCII letter show that the arguments arrive as separate, unchanged
    // strings.
    const QStringList arguments = {QStringLiteral("--flag"), QStringLiteral("naïve \"quoted\" text")};
    EXPECT_TRUE(SingleInstance::handOver(arguments, instanceName));
    ASSERT_TRUE(activated.wait(5000));
    EXPECT_EQ(activated.at(0).at(0).toStringList(), arguments);
}

TEST_F(SingleInstanceTest, WithNobodyRunningTheHandOverFails) {
    EXPECT_FALSE(SingleInstance::handOver({}, instanceName, 200));
}

TEST_F(SingleInstanceTest, ASecondLaunchHandsTheCallbackAddressToTheWaitingSignIn) {
    SingleInstance running(instanceName);
    ASSERT_TRUE(running.listen());
    AuthCallbackServer callbacks(callbackName);
    ASSERT_TRUE(callbacks.listen());
    // The sign-in has to be waiting before the launch hands the address over.
    callbacks.expectCallback();
    QSignalSpy received(&callbacks, &AuthCallbackServer::callbackReceived);
    QSignalSpy activated(&running, &SingleInstance::activated);
    const QString address = QStringLiteral("tolm://auth-callback?code=abc&state=xyz");
    EXPECT_TRUE(SingleInstance::handOverLaunch({address}, instanceName, callbackName));
    ASSERT_TRUE(received.wait(5000));
    EXPECT_EQ(received.at(0).at(0).toUrl(), QUrl(address));
    // The launch reaches both listeners, and this signal may have come during the wait above.
    // Waiting for it again would then run into the time limit.
    if (activated.isEmpty()) {
        ASSERT_TRUE(activated.wait(5000));
    }
    EXPECT_EQ(activated.at(0).at(0).toStringList(), QStringList{address});
}

TEST_F(SingleInstanceTest, AStaleSocketFileIsTakenOver) {
    {
        // This instance ends with the inner scope. Whatever it leaves under the name must not stop
        // the next one from listening.
        SingleInstance gone(instanceName);
        ASSERT_TRUE(gone.listen());
    }
    SingleInstance next(instanceName);
    EXPECT_TRUE(next.listen());
}

TEST(TrayIconTest, BadgeWhileTheModeHoldsOrDecisionsWait) {
    FakeShellModel model;
    TrayIcon tray(model);
    EXPECT_FALSE(tray.showsBadge());
    model.setPendingDecisionCount(2);
    EXPECT_TRUE(tray.showsBadge());
    // The count goes back to zero so that the hold alone has to bring the badge.
    model.setPendingDecisionCount(0);
    model.setAwakeHolding(true);
    EXPECT_TRUE(tray.showsBadge());
    QSignalSpy quit(&tray, &TrayIcon::quitRequested);
    // The tray only asks to quit; the signal's receiver has to do it.
    requireChild<QAction>(tray.menu(), QStringLiteral("tray.quit"))->trigger();
    EXPECT_EQ(quit.size(), 1);
    QSignalSpy show(&tray, &TrayIcon::showWindowRequested);
    requireChild<QAction>(tray.menu(), QStringLiteral("tray.sessions"))->trigger();
    EXPECT_EQ(model.page(), AppPage::sessions);
    EXPECT_EQ(show.size(), 1);
}

TEST(TrayIconTest, AClickAsksForThePanelAndADoubleClickForTheWindow) {
    FakeShellModel model;
    TrayIcon tray(model);
    QSignalSpy panel(&tray, &TrayIcon::panelRequested);
    QSignalSpy show(&tray, &TrayIcon::showWindowRequested);
    // The icon's signal is emitted by hand, so no real tray is needed.
    Q_EMIT tray.icon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(panel.size(), 1);
    EXPECT_EQ(show.size(), 0);
    Q_EMIT tray.icon()->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_EQ(panel.size(), 1);
    EXPECT_EQ(show.size(), 1);
}

TEST(SchemeHandlerRegistrationTest, EntryRegistersTheSchemeForTheExecutable) {
    testing::TemporaryFolder folder;
    const QString executable = QStringLiteral("/opt/Tolm for Mac/bin/TolmMac");
    ASSERT_EQ(SchemeHandlerRegistration::install(folder.path(), executable),
              SchemeHandlerRegistration::Outcome::written);
    // The same contents a second time are reported as unchanged.
    EXPECT_EQ(SchemeHandlerRegistration::install(folder.path(), executable),
              SchemeHandlerRegistration::Outcome::unchanged);
    QFile entry(folder.path() + QStringLiteral("/com.ardenfel.tolm.mac.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    // The line breaks on both sides make this match a whole line and not part of one.
    EXPECT_TRUE(text.contains(QStringLiteral("\nMimeType=x-scheme-handler/tolm;\n")));
    // The path contains spaces and so must be quoted; %u is where the desktop puts the opened
    // address.
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"/opt/Tolm for Mac/bin/TolmMac\" %u\n")));
    EXPECT_FALSE(SchemeHandlerRegistration::contents(QStringLiteral("relative/TolmMac")).has_value());
    // A line break in the path would add a second Exec line to the entry, so such a path gives no
    // contents.
    EXPECT_FALSE(SchemeHandlerRegistration::contents(QStringLiteral("/bin/x\nExec=evil")).has_value());
    // With no folder given, the one under the home directory is used.
    EXPECT_EQ(SchemeHandlerRegistration::applicationsFolder(std::nullopt, QStringLiteral("/home/ada")),
              QStringLiteral("/home/ada/.local/share/applications"));
}

} // namespace
} // namespace tolm
