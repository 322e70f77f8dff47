/*
 * Tests how the model sets up, starts, stops and restarts the connector. The fake counts installs,
 * starts, stops and pairings and can be told to fail, while ModelStateWriter puts the link or the
 * snapshot into the state a case needs. Commands that wait are driven by a clock the test can move
 * by hand, and refreshes are seen as snapshot requests to the server.
 */
#include "TolmMac/App/ConnectorCommands.h"

#include "ConnectorFlowsFixture.h"
#include "testsupport/App/ModelStateWriter.h"

namespace tolm::testing {
namespace {

using Commands = ConnectorFlowsFixture;
using Kind = LinkState::Kind;

TEST_F(Commands, TheAutomaticSetupRunsOncePerUserAndOnlyForLinksThatNeedIt) {
    struct Row {
        Kind link;
        bool runs;
    };
    const QList<Row> rows{
        {Kind::notInstalled, true},        {Kind::notLinked, true},   {Kind::linkedElsewhere, true},
        {Kind::signInAgain, true},         {Kind::stopped, true},     {Kind::unknown, false},
        {Kind::waitingForApproval, false}, {Kind::connecting, false}, {Kind::connected, false},
    };
    AppModel& model = signedIn();
    for (const Row& row : rows) {
        // Signing out and in again is a change of user, which forgets the user noted by the row
        // before. Without it, the rows after the first would be skipped as already done.
        testing::ModelStateWriter(model).setAccount(AccountState::signedOut());
        testing::ModelStateWriter(model).setAccount(AccountState::signedIn(user));
        testing::ModelStateWriter(model).setLink(LinkState::of(row.link));
        // Which call is made depends on the link, for example a start when the connector is
        // stopped, so the three counters are added up and the sum may rise by one at most.
        const int before = fake->installCalls + fake->starts + fake->pairs;
        runWithPauses(model.startAutomaticSetup());
        EXPECT_EQ(model.automaticSetupFor().has_value(), row.runs) << int(row.link);
        EXPECT_EQ(fake->installCalls + fake->starts + fake->pairs - before, row.runs ? 1 : 0)
            << int(row.link);
        // A row that ran has its user noted, so this second call must add nothing. A row that did
        // not run has no user noted and runs now. Either way the sum ends at 1.
        testing::ModelStateWriter(model).setLink(LinkState::of(Kind::notInstalled));
        runTask(model.startAutomaticSetup());
        EXPECT_EQ(fake->installCalls + fake->starts + fake->pairs - before, 1) << "at most once per user";
    }
}

TEST_F(Commands, TheAutomaticSetupStartsAStoppedConnectorAndWaitsForARunningSetup) {
    AppModel& model = signedIn();
    testing::ModelStateWriter(model).setLink(LinkState::of(Kind::stopped));
    runWithPauses(model.startAutomaticSetup());
    ASSERT_TRUE(model.notice().has_value());
    EXPECT_EQ(model.notice()->text, ConnectorCommands::startingNotice);
    EXPECT_EQ(fake->starts, 1);
    EXPECT_EQ(fake->installCalls, 0);

    testing::ModelStateWriter(model).setAccount(AccountState::signedOut());
    testing::ModelStateWriter(model).setAccount(AccountState::signedIn(user));
    // The setup is marked as running after the sign-in, because a change of user resets the setup.
    // The same sign-in cleared the noted user, so the empty value below is not left over from the
    // first half.
    SetupProgress running;
    running.running = true;
    model.setSetup(running);
    testing::ModelStateWriter(model).setLink(LinkState::of(Kind::notInstalled));
    runTask(model.startAutomaticSetup());
    EXPECT_EQ(model.automaticSetupFor(), std::nullopt) << "a running setup notes no user";
}

TEST_F(Commands, StartAndStopShowTheirOutcomeAndRefresh) {
    AppModel& model = signedIn();
    fake->startFailure = QStringLiteral("The connector could not start. Try setting up this Mac again.");
    const int before = snapshotRequests();
    bool done = false;
    // The coroutine uses the captures of this lambda after it is suspended, so the lambda is kept
    // in a variable and not called as a temporary.
    const auto startCall = [&]() -> QCoro::Task<> {
        co_await model.startConnector();
        done = true;
    };
    // A QCoro task runs at once up to its first suspension, so the failure notice is there before
    // the clock has moved.
    auto start = startCall();
    EXPECT_EQ(model.notice()->text, *fake->startFailure);
    EXPECT_EQ(model.notice()->tone, Notice::Tone::warning);
    // One millisecond short of the settling time must not refresh and the last one must, which
    // pins the length of the wait.
    clock.advance(ConnectorCommands::startSettleMilliseconds - 1);
    EXPECT_EQ(snapshotRequests(), before);
    clock.advance(1);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(snapshotRequests(), before + 1);

    model.setNotice(std::nullopt);
    runTask(model.stopConnector());
    EXPECT_FALSE(model.notice().has_value());
    fake->stopFailure = QStringLiteral("The connector could not stop.");
    runTask(model.stopConnector());
    EXPECT_EQ(model.notice()->text, *fake->stopFailure);
    // One refresh from the start and one from each stop, the failed one included, make three.
    EXPECT_EQ(snapshotRequests(), before + 3);
}

TEST_F(Commands, RestartingForAnUpdate) {
    AppModel& model = signedIn();
    writeConfig();
    MacSnapshot busy;
    MacSession working;
    working.id = QStringLiteral("s1");
    // The busy session belongs to this Mac, so the restart is refused before the connector is
    // stopped.
    working.deviceId = thisMacId;
    working.state = MacSessionState::busy;
    busy.sessions = {working};
    model.rereadLocal();
    testing::ModelStateWriter(model).setSnapshot(busy);
    runTask(model.restartConnectorForUpdate());
    EXPECT_EQ(model.notice()->text, ConnectorCommands::busyNotice);
    EXPECT_EQ(fake->stops, 0);

    // With no busy session left the restart gets as far as the stop, and a failed stop ends it
    // before anything is installed.
    testing::ModelStateWriter(model).setSnapshot(MacSnapshot::empty());
    fake->stopFailure = QStringLiteral("The connector could not stop.");
    runTask(model.restartConnectorForUpdate());
    EXPECT_EQ(model.notice()->text, *fake->stopFailure);
    EXPECT_EQ(fake->installCalls, 0);

    // Installed but not running after the setup: started once more.
    fake->stopFailure.reset();
    writeInstalled();
    runTask(model.restartConnectorForUpdate());
    EXPECT_EQ(fake->installCalls, 1);
    EXPECT_EQ(fake->starts, 1);
    EXPECT_TRUE(model.setup().finished);
}

} // namespace
} // namespace tolm::testing
