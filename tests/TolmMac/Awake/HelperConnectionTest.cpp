/*
 * Checks the client end of the helper socket: how registry values become states, how replies
 * become a status or an error, and what happens on timeout, disconnect or a wrong peer. Most tests
 * put a fake daemon on a socket in a temporary folder, launch a call and pump events until it
 * ends. Timeouts run on the manual clock, so a call that ends while that clock stands still was
 * ended by something else. Warnings land in a shared list that the fixture empties before each
 * test.
 */
#include "TolmMac/Awake/HelperConnection.h"

#include "TolmAwakeShared/AwakeCodingError.h"
#include "TolmAwakeShared/AwakeJSON.h"
#include "TolmAwakeShared/HelperFrame.h"
#include "TolmAwakeShared/HelperMessage.h"
#include "TolmMac/Support/UserFacingError.h"
#include "testsupport/Awake/FakeHelperDaemon.h"
#include "testsupport/Awake/FakeHelperRegistry.h"
#include "testsupport/ManualClock.h"
#include "testsupport/RunTask.h"
#include "testsupport/TemporaryFolder.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

using namespace tolm;
using tolm::testing::FakeHelperDaemon;
using tolm::testing::ManualClock;
using tolm::testing::runTask;
using tolm::testing::waitUntil;

namespace {

// Global because a Qt message handler is a plain function pointer and cannot carry a fixture with
// it.
QStringList logLines;

void captureLog(QtMsgType, const QMessageLogContext& context, const QString& message) {
    logLines.append(QString::fromUtf8(context.category) + QStringLiteral(": ") + message);
}

// Starts a call and keeps what it gave once it ends.
struct Started {
    bool done = false;
    std::optional<AwakeHelperStatus> status;
    std::optional<QString> error;
};

// The task and the result are passed as parameters, which are kept in the coroutine frame;
// captures would die with the temporary lambda at the end of the statement. Shared ownership keeps
// the result alive if a test returns before the call has ended. The coroutine's own task can be
// dropped, since a QCoro task runs on without its handle.
std::shared_ptr<Started> launch(QCoro::Task<AwakeHelperStatus> task) {
    auto started = std::make_shared<Started>();
    [](QCoro::Task<AwakeHelperStatus> running, std::shared_ptr<Started> into) -> QCoro::Task<> {
        try {
            into->status = co_await running;
        } catch (const Error& error) {
            into->error = error.message();
        } catch (const AwakeCodingError&) {
            into->error = QStringLiteral("decoding");
        }
        // Set last, so whoever sees done also sees the status or the error.
        into->done = true;
    }(std::move(task), started);
    return started;
}

class HelperConnectionTest : public ::testing::Test {
protected:
    HelperConnectionTest() {
        logLines.clear();
        m_previousHandler = qInstallMessageHandler(captureLog);
        options.socketPath = folder.path() + QStringLiteral("/awake.sock");
        options.trustedUsers = {static_cast<qint64>(::geteuid())};
    }
    // Runs before the members are destroyed, so anything they log on the way out goes to the
    // previous handler.
    ~HelperConnectionTest() override { qInstallMessageHandler(m_previousHandler); }

    // Built on first use, which lets a test change the options beforehand, as the one about
    // another user's peer does. Being declared after the clock, registry and daemon, the
    // connection is also destroyed before them.
    HelperConnection& connection() {
        if (!m_connection) {
            m_connection = std::make_unique<HelperConnection>(registry, clock, options);
        }
        return *m_connection;
    }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
    // wait, the result has neither status nor error.
    std::shared_ptr<Started> call() {
        auto started = launch(connection().status());
        EXPECT_TRUE(waitUntil([&] { return started->done; }));
        return started;
    }

    tolm::testing::TemporaryFolder folder;
    ManualClock clock;
    FakeHelperRegistry registry;
    HelperConnection::Options options;
    std::unique_ptr<FakeHelperDaemon> daemon;

private:
    std::unique_ptr<HelperConnection> m_connection;
    QtMessageHandler m_previousHandler = nullptr;
};

// One connection serves all rows, so each new registry value must show up in the next state().
// Values outside 0 to 3, here 7 and -1, give the same state as 0.
TEST_F(HelperConnectionTest, StateFollowsTheInstallAndTheServiceManager) {
    const QList<std::pair<int, HelperState>> rows{
        {0, HelperState::notRegistered()},
        {1, HelperState::enabled()},
        {2, HelperState::requiresApproval()},
        {3,
         HelperState::unavailable("This computer is missing the Tolm helper. Reinstall the Tolm package.")},
        {7, HelperState::notRegistered()},
        {-1, HelperState::notRegistered()}};
    for (const auto& [value, expected] : rows) {
        registry.statusValue = value;
        EXPECT_EQ(connection().state(), expected) << value;
    }
    registry.installedCopy = false;
    const int reads = registry.statusReads;
    EXPECT_EQ(connection().state(),
              HelperState::unavailable("Run the installed copy of Tolm to use lid-closed mode."));
    // An unchanged read count shows that the check for the installed copy decides before the
    // service manager is asked for its status.
    EXPECT_EQ(registry.statusReads, reads);
}

TEST_F(HelperConnectionTest, RegistrationTable) {
    registry.setStatus(HelperRegistry::Status::notRegistered);
    EXPECT_EQ(runTask(connection().registerHelper()), HelperState::requiresApproval());

    // This error stays set for both remaining cases. With approval pending it is swallowed and
    // nothing is logged; with the helper still not registered it is logged in raw form and the
    // user gets a different text.
    registry.registrationError = "The operation could not be completed.";
    registry.setStatus(HelperRegistry::Status::requiresApproval);
    EXPECT_EQ(runTask(connection().registerHelper()), HelperState::requiresApproval());
    EXPECT_TRUE(logLines.isEmpty());

    registry.setStatus(HelperRegistry::Status::notRegistered);
    try {
        runTask(connection().registerHelper());
        FAIL() << "registration should fail";
    } catch (const UserFacingError& error) {
        EXPECT_EQ(error.message(),
                  "systemd did not turn on the Tolm helper. Allow it when this computer asks "
                  "for an administrator's password, then try again.");
    }
    EXPECT_EQ(logLines, QStringList{"com.ardenfel.tolm.mac.awake: helper registration failed: The operation "
                                    "could not be completed."});
}

TEST_F(HelperConnectionTest, ACallWhileNotEnabledFailsAtOnceWithoutConnecting) {
    daemon = std::make_unique<FakeHelperDaemon>(options.socketPath);
    registry.setStatus(HelperRegistry::Status::requiresApproval);
    const auto result = call();
    EXPECT_EQ(result->error, "Turn on the Tolm helper to use lid-closed mode.");
    EXPECT_FALSE(connection().hasConnection());
    // Gives a connection attempt, had there been one, the chance to reach the fake daemon before
    // the zero is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(daemon->connections, 0);
}

// An absent field and an empty one are different cases: absent data gives the general "did not
// answer" error, whereas empty data is decoded and fails there.
struct ReplyRow {
    const char* name;
    std::optional<QString> data;
    std::optional<QString> message;
    std::optional<QString> expectedError; // nothing: the idle status comes back
    friend void PrintTo(const ReplyRow& row, std::ostream* out) { *out << row.name; }
};

class HelperReplies : public HelperConnectionTest, public ::testing::WithParamInterface<ReplyRow> {};

// A message, even an empty one, takes precedence over data. The row messageWinsOverData carries a
// valid idle status, yet the call ends with the message's text and that status is not returned.
TEST_P(HelperReplies, AreReadAsTheDaemonMeantThem) {
    const auto& row = GetParam();
    daemon = std::make_unique<FakeHelperDaemon>(options.socketPath);
    daemon->handler = [&](const HelperRequest& request) {
        return HelperReply{request.id, row.data, row.message};
    };
    const auto result = call();
    EXPECT_EQ(result->error, row.expectedError);
    if (!row.expectedError) {
        EXPECT_EQ(result->status, FakeHelperDaemon::idleStatus());
    }
}

const QString idleJSON = QString::fromUtf8(AwakeJSON::encode(FakeHelperDaemon::idleStatus()));

INSTANTIATE_TEST_SUITE_P(
    Table, HelperReplies,
    ::testing::Values(
        ReplyRow{"status", idleJSON, std::nullopt, std::nullopt},
        ReplyRow{"messageWinsOverData", idleJSON, QStringLiteral("Another hold is active."),
                 QStringLiteral("Another hold is active.")},
        ReplyRow{"emptyMessage", idleJSON, QString(""), QStringLiteral("The Tolm helper did not answer.")},
        ReplyRow{"nothing", std::nullopt, std::nullopt, QStringLiteral("The Tolm helper did not answer.")},
        ReplyRow{"emptyData", QString(""), std::nullopt, QStringLiteral("decoding")},
        ReplyRow{"statusWithoutActive", QStringLiteral(R"({"helperVersion":"1","protocolVersion":1})"),
                 std::nullopt, QStringLiteral("decoding")}),
    [](const auto& info) { return std::string(info.param.name); });

// Both calls start before either is awaited, so they share one connection and must arrive in the
// order they were made. Arguments are compared as exact text, including the upper-case id without
// braces.
TEST_F(HelperConnectionTest, HoldAndReleaseCarryTheirArguments) {
    daemon = std::make_unique<FakeHelperDaemon>(options.socketPath);
    const QUuid id = QUuid::createUuid();
    const AwakeHoldRequest request(id, 1'700'000'000.5, 300, 15, QStringLiteral("Lid-closed mode"));
    auto held = launch(connection().hold(request));
    auto released = launch(connection().release(id));
    ASSERT_TRUE(waitUntil([&] { return held->done && released->done; }));
    ASSERT_EQ(daemon->requests.size(), 2);
    EXPECT_EQ(daemon->requests[0].call, HelperCall::hold);
    EXPECT_EQ(daemon->requests[0].argument, QString::fromUtf8(AwakeJSON::encode(request)));
    EXPECT_EQ(daemon->requests[1].call, HelperCall::release);
    EXPECT_EQ(daemon->requests[1].argument, id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_NE(daemon->requests[0].id, daemon->requests[1].id);
    EXPECT_EQ(daemon->connections, 1);
}

TEST_F(HelperConnectionTest, ADaemonThatNeverAnswersFailsTheCallAfterThirtySeconds) {
    daemon = std::make_unique<FakeHelperDaemon>(options.socketPath);
    daemon->handler = [](const HelperRequest&) { return std::optional<HelperReply>(); };
    auto waiting = launch(connection().status());
    // The request must have reached the daemon before time moves, so that the daemon's silence is
    // what is being timed.
    ASSERT_TRUE(waitUntil([&] { return daemon->requests.size() == 1; }));
    clock.advance(29'999);
    EXPECT_FALSE(waiting->done);
    // 29,999 + 1 makes exactly 30,000 ms. The call ends inside advance(), with no events pumped in
    // between.
    clock.advance(1);
    ASSERT_TRUE(waiting->done);
    EXPECT_EQ(waiting->error, "The Tolm helper is not responding. Turn lid-closed mode off and on again.");
    EXPECT_EQ(
        logLines,
        QStringList{"com.ardenfel.tolm.mac.awake: helper connection failed: The helper request timed out."});

    // The late answer finds nothing, and the connection still serves the next call.
    daemon->answerLate(HelperReply{daemon->requests[0].id, idleJSON, std::nullopt});
    daemon->handler = [](const HelperRequest& request) {
        return HelperReply{request.id, idleJSON, std::nullopt};
    };
    const auto next = call();
    EXPECT_EQ(next->status, FakeHelperDaemon::idleStatus());
    EXPECT_EQ(daemon->connections, 1);
    // Goes well past the second call's own 30 seconds. A timeout left running after its answer
    // would add a second log line.
    clock.advance(60'000);
    EXPECT_EQ(logLines.size(), 1);
}

TEST_F(HelperConnectionTest, ReconnectsAfterTheDaemonDroppedTheConnection) {
    daemon = std::make_unique<FakeHelperDaemon>(options.socketPath);
    EXPECT_EQ(call()->status, FakeHelperDaemon::idleStatus());
    daemon->handler = [](const HelperRequest&) { return std::optional<HelperReply>(); };
    auto waiting = launch(connection().status());
    // The count is two because the first, answered call is included.
    ASSERT_TRUE(waitUntil([&] { return daemon->requests.size() == 2; }));
    daemon->dropClients();
    // The clock has not moved, so the lost connection ends the call, not the timeout.
    ASSERT_TRUE(waitUntil([&] { return waiting->done; }));
    EXPECT_EQ(waiting->error, "The Tolm helper is not responding. Turn lid-closed mode off and on again.");
    EXPECT_FALSE(connection().hasConnection());
    daemon->handler = [](const HelperRequest& request) {
        return HelperReply{request.id, idleJSON, std::nullopt};
    };
    EXPECT_EQ(call()->status, FakeHelperDaemon::idleStatus());
    EXPECT_EQ(daemon->connections, 2);
}

TEST_F(HelperConnectionTest, APeerOfAnotherUserIsRefused) {
    // The fake daemon runs in this process, so its user id is the test's own and is missing from
    // this list.
    options.trustedUsers = {static_cast<qint64>(::geteuid()) + 4242};
    daemon = std::make_unique<FakeHelperDaemon>(options.socketPath);
    const auto result = call();
    EXPECT_EQ(result->error, "The Tolm helper is not responding. Turn lid-closed mode off and on again.");
    QCoreApplication::processEvents();
    // The peer is checked before anything is written, so the daemon must not have seen even one
    // request.
    EXPECT_TRUE(daemon->requests.isEmpty());
    ASSERT_EQ(logLines.size(), 1);
    EXPECT_TRUE(logLines.first().contains("which is not trusted")) << logLines.first().toStdString();
}

// No daemon is created, so nothing exists at the socket path. The call has to fail by itself,
// without the clock being advanced.
TEST_F(HelperConnectionTest, NothingListeningFailsTheCall) {
    const auto result = call();
    EXPECT_EQ(result->error, "The Tolm helper is not responding. Turn lid-closed mode off and on again.");
    EXPECT_FALSE(connection().hasConnection());
}

} // namespace
