#include "ConnectorFlowsFixture.h"
#include "TolmMac/App/AccountFlows.h"
#include "TolmMac/App/LinkAndSnapshot.h"
#include "testsupport/App/ModelStateWriter.h"

#include <thread>

namespace tolm::testing {
namespace {

using ConnectorSetup = ConnectorFlowsFixture;
using Kind = LinkState::Kind;
using Stage = ConnectorSetupStage;

ConnectorSetupEvent progress(Stage stage) {
    return ConnectorSetupEvent::progress(stage);
}

// The code picks the sentence, and no failure at all gives the general one. The match is exact:
// `SETUP_BUSY` has a sentence of its own, while `setup_busy` counts as unknown and falls back on
// the failure's own words, as does `SOMETHING_NEW`.
TEST(SetupMessage, EachFailureCodeHasItsSentence) {
    struct Row {
        std::optional<QString> code;
        QString expected;
    };
    // Each row with a code passes these words in, so the rows with a known code also show that the
    // mapped sentence wins over them.
    const QString own = QStringLiteral("The script's own words.");
    const QList<Row> rows{
        {std::nullopt, "Setup did not finish. Try again."},
        {"PAIRING_FAILED", "Linking did not finish. Check your connection and try again."},
        {"CONNECTION_TIMEOUT",
         "The connector is installed but has not connected yet. It keeps trying in the background."},
        {"UPDATE_REQUIRES_RESTART",
         "A connector update is ready. Restart the connector when no task is running to install it."},
        {"SETUP_BUSY", "Another setup is running on this Mac. Wait a moment, then try again."},
        {"CONNECTOR_BUSY", "Another setup is running on this Mac. Wait a moment, then try again."},
        {"INVALID_BUNDLE", "The connector download could not be verified. Nothing was changed."},
        {"AUTHENTICATION_REQUIRED", "Tolm no longer accepts this Mac's old link. Link it again."},
        {"BACKEND_MISMATCH", "This Mac is linked to a different Tolm service. Link it again to switch."},
        {"SERVICE_FAILED", "The connector could not start in the background. Try again."},
        {"CODE_REQUIRED", "Tolm could not create a secure link in time. Try again."},
        {"CODE_TIMEOUT", "Tolm could not create a secure link in time. Try again."},
        {"setup_busy", own},
        {"SOMETHING_NEW", own},
    };
    for (const Row& row : rows) {
        // The explicit `std::optional` gives the two branches a common type; a bare failure and
        // `std::nullopt` have none.
        const std::optional<ConnectorSetupFailure> failure =
            row.code ? std::optional(ConnectorSetupFailure{*row.code, own, std::nullopt, std::nullopt})
                     : std::nullopt;
        EXPECT_EQ(AppModel::setupMessage(failure), row.expected) << row.code.value_or("none").toStdString();
    }
}

// Seven events leave only three reached stages. `inspect` and `pairingCode` never appear as
// entries of their own, `pair` is still current, and the approval event adds its number without
// moving the stage.
TEST_F(ConnectorSetup, StagesFoldIntoTheChecklistInOrderFromTheReaderThread) {
    // The second pass sends the same events from another thread and expects the same progress, so
    // the hop to the model's thread must neither lose nor reorder them.
    for (const bool fromThread : {false, true}) {
        AppModel& model = signedIn();
        fake->eventsFromAnotherThread = fromThread;
        fake->events = {progress(Stage::download),
                        progress(Stage::inspect),
                        progress(Stage::verifyPackage),
                        progress(Stage::install),
                        progress(Stage::pairingCode),
                        progress(Stage::pair),
                        ConnectorSetupEvent::approvalRequired(QStringLiteral("042"), QString())};
        // The failure keeps the folded stages readable: a successful install replaces `reached`
        // with the whole checklist and clears `current`.
        fake->result = FakeConnectorService::failed(QStringLiteral("CONNECTION_TIMEOUT"));
        model.setAutomaticConnectorUpdates(false);
        runTask(model.connectThisMac());
        const SetupProgress& setup = model.setup();
        EXPECT_EQ(setup.reached, (QList<Stage>{Stage::download, Stage::verifyPackage, Stage::install}));
        EXPECT_EQ(setup.current, Stage::pair);
        EXPECT_EQ(setup.approvalNumber, QStringLiteral("042"));
        EXPECT_EQ(setup.version, QStringLiteral("1.4.2"));
        EXPECT_EQ(setup.errorCode, QStringLiteral("CONNECTION_TIMEOUT"));
        EXPECT_FALSE(setup.running);
        EXPECT_FALSE(fake->lastAutomaticUpdates);
        model.setupFlow().userChanged();
    }
}

// The rows run one after another on the same model, so they also show that a run starts clean: the
// `SETUP_BUSY` code of the second row must be gone in the third. A failed result yields a mapped
// sentence and its code, if it has one, while a thrown failure keeps its own text and has no code.
TEST_F(ConnectorSetup, ResultsAndFailuresLandInTheProgress) {
    struct Row {
        const char* name;
        std::optional<QString> releaseFailure;
        std::optional<QString> installFailure;
        ConnectorSetupResult result;
        bool finished;
        std::optional<QString> error;
        std::optional<QString> errorCode;
    };
    const QString unreachable = QStringLiteral("Could not download the Tolm connector.");
    const QList<Row> rows{
        {"ok", std::nullopt, std::nullopt, FakeConnectorService::ok(), true, std::nullopt, std::nullopt},
        {"busy", std::nullopt, std::nullopt, FakeConnectorService::failed(QStringLiteral("SETUP_BUSY")),
         false, QStringLiteral("Another setup is running on this Mac. Wait a moment, then try again."),
         QStringLiteral("SETUP_BUSY")},
        {"not ok without a failure", std::nullopt, std::nullopt, FakeConnectorService::failed(std::nullopt),
         false, QStringLiteral("Setup did not finish. Try again."), std::nullopt},
        {"install threw", std::nullopt, unreachable, FakeConnectorService::ok(), false, unreachable,
         std::nullopt},
        {"release refused", unreachable, std::nullopt, FakeConnectorService::ok(), false, unreachable,
         std::nullopt},
    };
    AppModel& model = signedIn();
    for (const Row& row : rows) {
        fake->releaseFailure = row.releaseFailure;
        fake->installFailure = row.installFailure;
        fake->result = row.result;
        runTask(model.connectThisMac());
        const SetupProgress& setup = model.setup();
        EXPECT_FALSE(setup.running) << row.name;
        EXPECT_EQ(setup.finished, row.finished) << row.name;
        EXPECT_EQ(setup.error, row.error) << row.name;
        EXPECT_EQ(setup.errorCode, row.errorCode) << row.name;
        if (row.finished) {
            EXPECT_EQ(setup.reached, ConnectorSetupStages::checklist()) << row.name;
            EXPECT_EQ(setup.current, std::nullopt) << row.name;
        }
    }
    // Five rows ask for the release five times but install only four times, because the refused
    // release ends its run before the install.
    EXPECT_EQ(fake->releaseCalls, rows.size());
    EXPECT_EQ(fake->installCalls, rows.size() - 1);
}

// The first run is held at the gate, so the second connect and the relink both meet a running
// setup. They must return while the gate is still closed and leave the progress and the install
// count untouched.
TEST_F(ConnectorSetup, ARunningSetupIsNotStartedTwice) {
    AppModel& model = signedIn();
    Gate gate;
    fake->hold = &gate;
    bool done = false;
    // The closure is a named variable because the coroutine reaches its captures through it; a
    // temporary closure would be gone by the time the coroutine resumes.
    const auto firstCall = [&]() -> QCoro::Task<> {
        co_await model.connectThisMac();
        done = true;
    };
    auto first = firstCall();
    ASSERT_TRUE(model.setup().running);
    // A copy, not a reference, so that the comparison below is with the state from before the two
    // refused calls.
    const SetupProgress during = model.setup();
    runTask(model.connectThisMac());
    runTask(model.relinkThisMac());
    EXPECT_EQ(model.setup(), during);
    EXPECT_EQ(fake->installCalls, 1);
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_TRUE(model.setup().finished);
}

TEST_F(ConnectorSetup, SigningOutDuringARunLeavesTheFreshProgressAndRefusesTheCode) {
    AppModel& model = signedIn();
    Gate gate;
    fake->hold = &gate;
    fake->askForCode = true;
    fake->eventsFromAnotherThread = true;
    fake->events = {progress(Stage::download)};
    bool done = false;
    const auto runCall = [&]() -> QCoro::Task<> {
        co_await model.connectThisMac();
        done = true;
    };
    auto run = runCall();
    runTask(model.accountFlows().signOut());
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // Delivers what the reader thread may have left in the queue; without this, the next check
    // could pass just because the event had not arrived yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(model.setup(), SetupProgress());
    EXPECT_EQ(fake->refusedCodes, 1);
    EXPECT_TRUE(fake->codes.isEmpty());
    EXPECT_TRUE(stand.macs().pairingCodes().isEmpty());
}

// The progress is compared twice: once after the queued events are delivered while the run is
// still held, and once after the run has ended. Neither the late events nor the late result may
// write into the new user's progress.
TEST_F(ConnectorSetup, EventsOfASupersededRunAreIgnored) {
    AppModel& model = signedIn();
    Gate gate;
    fake->afterEvents = &gate;
    fake->eventsFromAnotherThread = true;
    fake->events = {progress(Stage::download), progress(Stage::install)};
    bool done = false;
    const auto runCall = [&]() -> QCoro::Task<> {
        co_await model.connectThisMac();
        done = true;
    };
    auto run = runCall();
    // The user changes before the events reach the model's thread.
    testing::ModelStateWriter(model).setAccount(
        AccountState::signedIn(AuthUser{QStringLiteral("someone-else"), {}, {}, {}}));
    QCoreApplication::processEvents();
    EXPECT_EQ(model.setup(), SetupProgress());
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(model.setup(), SetupProgress());
}

// A handler can still be called after its run is over. A late event must change nothing when no
// run is active, and a late approval must not start a watcher. During the next run it must be
// ignored too, so checking `running` is not enough: an event has to be matched to the run it came
// from.
TEST_F(ConnectorSetup, EventsOfAFinishedRunAreIgnoredAlsoDuringTheNextRun) {
    AppModel& model = signedIn();
    const auto playLate = [](const ConnectorServing::EventHandler& handler,
                             const ConnectorSetupEvent& event) {
        // The join makes sure that the handler has returned, and so has queued whatever it queues,
        // before the events are processed.
        std::thread reader([&] { handler(event); });
        reader.join();
        QCoreApplication::processEvents();
    };
    fake->events = {progress(Stage::download)};
    runTask(model.connectThisMac());
    ASSERT_TRUE(model.setup().finished);
    // Copied now, so that it remains the first run's handler when the second run begins.
    const ConnectorServing::EventHandler finished = fake->lastEventHandler;
    const SetupProgress after = model.setup();
    playLate(finished, progress(Stage::install));
    playLate(finished, ConnectorSetupEvent::approvalRequired(QStringLiteral("042"), QString()));
    EXPECT_EQ(model.setup(), after);
    EXPECT_FALSE(model.setupFlow().watching());

    Gate gate;
    fake->hold = &gate;
    // The second run plays no events of its own, so a difference from `running` could only come
    // from the late one.
    fake->events.clear();
    bool done = false;
    const auto nextCall = [&]() -> QCoro::Task<> {
        co_await model.connectThisMac();
        done = true;
    };
    auto next = nextCall();
    ASSERT_TRUE(model.setup().running);
    const SetupProgress running = model.setup();
    playLate(finished, progress(Stage::verifyConnection));
    EXPECT_EQ(model.setup(), running);
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_TRUE(model.setup().finished);
}

// The fake ends with its default success after the cancel, and that result must be dropped:
// `finished` stays false, no error appears, and `current` keeps the `download` it had when the run
// was stopped.
TEST_F(ConnectorSetup, AStoppedRunClearsRunningAndChangesNothingElse) {
    AppModel& model = signedIn();
    Gate gate;
    fake->afterEvents = &gate;
    fake->events = {progress(Stage::download)};
    runTask(model.refresh());
    ASSERT_EQ(model.link().kind, Kind::notInstalled);
    bool done = false;
    const auto runCall = [&]() -> QCoro::Task<> {
        co_await model.startAutomaticSetup();
        done = true;
    };
    auto run = runCall();
    ASSERT_TRUE(waitUntil([&] { return model.setup().current == Stage::download; }));
    model.cancelAutomaticSetup();
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(model.setup().running);
    EXPECT_FALSE(model.setup().finished);
    EXPECT_EQ(model.setup().error, std::nullopt);
    EXPECT_EQ(model.setup().current, Stage::download);
}

TEST_F(ConnectorSetup, RelinkingAnInstalledConnectorAndItsFollowUpPasses) {
    AppModel& model = signedIn();
    writeInstalled();
    writeConfig();
    // The service lists no device of this Mac: the link belongs elsewhere.
    runTask(model.refresh());
    ASSERT_EQ(model.link().kind, Kind::linkedElsewhere);

    fake->matchingNumber = QStringLiteral("314");
    const int before = snapshotRequests();
    bool done = false;
    const auto runCall = [&]() -> QCoro::Task<> {
        co_await model.connectThisMac();
        done = true;
    };
    auto run = runCall();
    // The follow-up passes pause on the test clock, so the run ends only if the clock is moved
    // along while it waits.
    runTimersWhile([&] { return !done; });
    ASSERT_TRUE(done);
    EXPECT_EQ(model.setup().error, std::nullopt);
    EXPECT_EQ(fake->pairs, 1);
    EXPECT_EQ(fake->installCalls, 0);
    EXPECT_EQ(fake->codes, stand.macs().pairingCodes());
    EXPECT_TRUE(model.setup().finished);
    EXPECT_EQ(model.setup().current, Stage::pair);
    EXPECT_EQ(model.setup().reached, ConnectorSetupStages::checklist());
    EXPECT_EQ(model.setup().approvalNumber, QStringLiteral("314"));
    EXPECT_EQ(snapshotRequests() - before, 1 + ConnectorSetupFlow::relinkPasses);

    // A failed pairing keeps its sentence, and the follow-up stops once the link is connected.
    fake->pairFailure = QStringLiteral("Too many attempts. Wait a minute, then try again.");
    MacDevice& device = standInDevice();
    device.connected = true;
    runTask(model.refresh());
    ASSERT_EQ(model.link().kind, Kind::connected);
    // Connecting pairs again only from a link that needs it, so the connected link is overwritten
    // here. The single snapshot request afterwards finds the device connected, which ends the
    // follow-up at its first pass.
    testing::ModelStateWriter(model).setLink(LinkState::of(Kind::signInAgain));
    const int again = snapshotRequests();
    runTask(model.connectThisMac());
    EXPECT_EQ(model.setup().error, *fake->pairFailure);
    EXPECT_FALSE(model.setup().running);
    EXPECT_EQ(snapshotRequests() - again, 1);
}

TEST_F(ConnectorSetup, TheApprovalWatcherStopsWhenThisMacIsApprovedOrAfterFifteenPasses) {
    AppModel& model = signedIn();
    writeInstalled();
    writeConfig();
    standInDevice(true, QStringLiteral("042"));
    Gate gate;
    fake->afterEvents = &gate;
    fake->events = {ConnectorSetupEvent::approvalRequired(QStringLiteral("042"), QString())};
    bool done = false;
    const auto runCall = [&]() -> QCoro::Task<> {
        co_await model.connectThisMac();
        done = true;
    };
    auto run = runCall();
    ConnectorSetupFlow& flow = model.setupFlow();
    ASSERT_TRUE(waitUntil([&] { return flow.watcherPassesBegun() == 1 && !flow.watching(); }));
    EXPECT_FALSE(stand.macs().account(user.id).macs.devices.first().pendingApproval);
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return done; }));

    // A code that never matches: fifteen passes a second apart, then the watcher gives up.
    standInDevice(true, QStringLiteral("777"));
    Gate second;
    // The second run replays the same `042` event, now against a device that shows `777`.
    fake->afterEvents = &second;
    done = false;
    const auto againCall = [&]() -> QCoro::Task<> {
        co_await model.connectThisMac();
        done = true;
    };
    auto again = againCall();
    ASSERT_TRUE(waitUntil([&] { return flow.watching(); }));
    // Each step passes one pause at most, so the limit is raised to 100 to leave ample room for
    // the fifteen passes.
    runTimersWhile([&] { return flow.watching(); }, 100);
    EXPECT_FALSE(flow.watching());
    // The first watcher already began one pass, so this equality also shows that the count starts
    // anew with each watcher.
    EXPECT_EQ(flow.watcherPassesBegun(), ConnectorSetupFlow::watcherPasses);
    second.open();
    ASSERT_TRUE(waitUntil([&] { return done; }));
}

// A watcher outlives the run that started it, so something else has to end it: here a new run,
// then a sign-out.
TEST_F(ConnectorSetup, TheApprovalWatcherEndsWithANewRunOrASignOut) {
    AppModel& model = signedIn();
    writeInstalled();
    writeConfig();
    standInDevice(true, QStringLiteral("777"));
    fake->events = {ConnectorSetupEvent::approvalRequired(QStringLiteral("042"), QString())};
    ConnectorSetupFlow& flow = model.setupFlow();
    runTask(model.connectThisMac());
    // A pending timer means that the first pass is over and the watcher is pausing, so the new run
    // interrupts it between two passes.
    ASSERT_TRUE(waitUntil([&] { return flow.watcherPassesBegun() == 1 && clock.nextTimerIn() >= 0; }));

    fake->events.clear();
    runTask(model.connectThisMac());
    EXPECT_FALSE(flow.watching()) << "a new run ends the watcher of the one before";
    const int passes = flow.watcherPassesBegun();
    // The condition never turns false, so the five steps end the loop, after about 5 × 200 ms = 1
    // second of waiting at most. A watcher still alive would have its pauses passed here and begin
    // more passes.
    runTimersWhile([] { return true; }, 5, 200);
    EXPECT_EQ(flow.watcherPassesBegun(), passes);

    fake->events = {ConnectorSetupEvent::approvalRequired(QStringLiteral("042"), QString())};
    runTask(model.connectThisMac());
    ASSERT_TRUE(flow.watching());
    runTask(model.accountFlows().signOut());
    EXPECT_FALSE(flow.watching());
    // Counted after the sign-out, so that a request from a surviving watcher would show as a
    // difference.
    const int atSignOut = snapshotRequests();
    runTimersWhile([] { return true; }, 5, 200);
    EXPECT_EQ(snapshotRequests(), atSignOut);
}

} // namespace
} // namespace tolm::testing
