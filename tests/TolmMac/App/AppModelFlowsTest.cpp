/*
 * Runs the application model through its larger flows: launch, polling, linking this Mac,
 * announcements, sign-in and sign-out. Some tests go over the local service and read its request
 * log; others put state straight into the model with ModelStateWriter and call one step, which
 * leaves the rest of the flow out. Time moves only when a test moves the clock. To catch a flow
 * halfway, a test makes the service hold an answer, changes something, and then releases it.
 */
#include "AppModelFixture.h"
#include "TolmCore/AssistantConversationState.h"
#include "TolmCore/SnapshotDecodingError.h"
#include "TolmMac/App/AccountFlows.h"
#include "TolmMac/App/LinkAndSnapshot.h"
#include "TolmMac/App/RefreshLoop.h"
#include "TolmMac/Auth/AuthService.h"
#include "TolmMac/Backend/AssistantSocket.h"
#include "TolmMac/Backend/BackendError.h"
#include "TolmMac/Chat/TolmChatStore.h"
#include "devservice/MacStandIn.h"
#include "testsupport/App/ModelStateWriter.h"

#include <QDir>
#include <QSignalSpy>

namespace tolm::testing {
namespace {

using Flows = AppModelFixture;
using Kind = LinkState::Kind;

// The same id is written out as "mac-this" in the configuration files and the expected keys below,
// so they have to change together.
const QString thisMac = QStringLiteral("mac-this");

// Describes an installed and linked connector in memory, without writing a file. With no approval
// code the configuration has no approval entry, so this Mac has nothing to compare with a code
// from the service.
ConnectorLocalState configured(bool running = true, std::optional<QString> approvalCode = std::nullopt) {
    ConnectorLocalState local;
    local.installed = true;
    local.running = running;
    ConnectorConfigFile config;
    config.credentials.deviceId = thisMac;
    if (approvalCode) {
        config.approval = ConnectorConfigFile::Approval{approvalCode, std::nullopt, std::nullopt};
    }
    local.config = config;
    return local;
}

MacDevice device(const QString& id = thisMac) {
    MacDevice made;
    made.id = id;
    made.name = QStringLiteral("Studio");
    return made;
}

// The title and the folder reappear word for word in the expected notifications.
MacSession session(const QString& id, MacSessionState state, const QString& deviceId = thisMac) {
    MacSession made;
    made.id = id;
    made.deviceId = deviceId;
    made.provider = AssistantProvider::claude;
    made.title = QStringLiteral("Fix the build");
    made.cwd = QStringLiteral("/work/tolm");
    made.state = state;
    return made;
}

TEST_F(Flows, LaunchWithoutAStoredSessionAsksTheServiceNothing) {
    AppModel& model = build();
    runTask(model.start());
    // A second start is made on purpose: it must not bring a request or another state either.
    runTask(model.start());
    EXPECT_EQ(model.account(), AccountState::signedOut());
    for (int pass = 0; pass < 3; ++pass) {
        // Moving the clock makes the timers due. The events are then processed so that work they
        // have queued gets to run before the next pass.
        clock.advance(RefreshLoop::visibleIntervalMilliseconds);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(model.link(), LinkState());
    EXPECT_TRUE(stand.receivedRequests().isEmpty());
    EXPECT_EQ(clock.pendingTimers() > 0, true) << "the loop keeps reading the connector's files";
}

TEST_F(Flows, LaunchWithAStoredSessionSignsInAndRefreshesTwice) {
    // This first model is there only to sign in, which leaves a session in the keychain. The one
    // built below finds it, as after a restart.
    build();
    const AuthUser user = signInAtStandIn();
    stand.macs().account(user.id).macs.devices = {device(QStringLiteral("elsewhere"))};
    // Drops the requests of the sign-in, so the counts below belong to the second launch alone.
    stand.clearReceived();
    AppModel& model = build();

    runTask(model.start());
    EXPECT_EQ(model.account(), AccountState::signedIn(user));
    EXPECT_TRUE(model.snapshotLoaded());
    EXPECT_EQ(model.snapshot().devices.size(), 1);
    EXPECT_EQ(model.stats().activeDays.size(), 1) << "the day is marked active";
    // At least two: the automatic setup of this unlinked Mac refreshes too, at a moment of its own.
    EXPECT_TRUE(
        waitUntil([&] { return stand.receivedRequests(QStringLiteral("/v1/mac/sessions")).size() >= 2; }));
    // Exactly one in spite of several refreshes, because virtual time stands still and the next
    // check is not due.
    EXPECT_EQ(stand.receivedRequests(QStringLiteral("/macappdev/latest.json")).size(), 1)
        << "the update check runs once in the first passes";
}

TEST_F(Flows, ThePollingLoopWaitsFiveSecondsWhileTheWindowShowsAndTwentyOtherwise) {
    build();
    const AuthUser user = signInAtStandIn();
    // This Mac is linked and connected, so no connector setup starts by itself and adds passes.
    MacDevice connected = device();
    connected.connected = true;
    stand.macs().account(user.id).macs.devices = {connected};
    // The file has to exist before start(), since the first pass reads it to find out whether this
    // Mac is linked.
    QDir().mkpath(QFileInfo(ConnectorPaths(home.path()).config()).absolutePath());
    QFile config(ConnectorPaths(home.path()).config());
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(R"({"version":1,"baseURL":"http://127.0.0.1","credentials":{"deviceId":"mac-this"}})");
    // Writes out the buffer; until then the model could read an empty file.
    config.close();
    AppModel& model = build();
    runTask(model.start());
    const auto passes = [&] { return stand.receivedRequests(QStringLiteral("/v1/mac/sessions")).size(); };
    const auto polled = [&](int count) {
        // Waits for the end of a poll and not for its request. The request is logged earlier, and
        // moving the clock before the loop has begun its next wait would lose that time.
        return waitUntil([&] { return model.refreshLoop().finishedPolls() == count; });
    };
    ASSERT_TRUE(polled(1));
    EXPECT_EQ(passes(), 2) << "the sign-in's own pass, then the loop's first";

    // One millisecond short of the interval nothing may happen; the single millisecond that
    // follows makes the poll due.
    clock.advance(RefreshLoop::visibleIntervalMilliseconds - 1);
    EXPECT_EQ(passes(), 2);
    clock.advance(1);
    ASSERT_TRUE(polled(2));
    EXPECT_EQ(passes(), 3);

    // The wait that has begun still lasts the visible interval, so the third poll comes after five
    // seconds. The one after it is the first to take twenty, which brings the passes from 3 to 4
    // and then to 5.
    model.setWindowVisible(false);
    clock.advance(RefreshLoop::visibleIntervalMilliseconds);
    ASSERT_TRUE(polled(3)) << "the wait under way is kept";
    clock.advance(RefreshLoop::hiddenIntervalMilliseconds - 1);
    EXPECT_EQ(passes(), 4);
    clock.advance(1);
    EXPECT_TRUE(polled(4));
    EXPECT_EQ(passes(), 5);
}

TEST_F(Flows, SnapshotErrorsAreTheFailuresSentences) {
    AppModel& model = build();
    // The user is signed in at the service first, so that the request carries a valid session, and
    // is then put into the model by hand because no launch has run.
    testing::ModelStateWriter(model).setAccount(AccountState::signedIn(signInAtStandIn()));
    struct Row {
        const char* name;
        devservice::Failure failure;
        std::optional<QString> expected;
    };
    const QList<Row> rows{
        {"service message",
         {devservice::Failure::Kind::status, "GET", "/v1/mac/sessions", 500,
          R"({"error":{"code":"boom","message":"The service is resting."}})", 1},
         QStringLiteral("The service is resting.")},
        {"no answer",
         {devservice::Failure::Kind::drop, "GET", "/v1/mac/sessions", 0, {}, -1},
         QStringLiteral("Could not reach Tolm. Check your connection.")},
        {"unreadable list",
         {devservice::Failure::Kind::malformed, "GET", "/v1/mac/sessions", 0, {}, 1},
         QStringLiteral("Tolm sent a session list this app could not read.")},
    };
    for (const Row& row : rows) {
        // Removes what an earlier row may have left, so that each row sees just its own failure.
        stand.clearFailures();
        stand.inject(row.failure);
        runTask(model.refresh());
        EXPECT_EQ(model.snapshotError(), row.expected) << row.name;
        stand.clearFailures();
        // The second pass succeeds and must take the sentence away, or an old error would stay on
        // screen after a good answer.
        runTask(model.refresh());
        EXPECT_EQ(model.snapshotError(), std::nullopt) << row.name;
    }
}

TEST(RefreshLoop, ASnapshotFailureShowsItsSentenceOrCouldNotReachTolm) {
    // Exception pointers let one list hold unrelated types. Errors that bring their own sentence
    // show it; a cancellation or a foreign exception gives the general one, so a technical text
    // such as "socket" does not reach the user.
    const QList<std::pair<std::exception_ptr, QString>> rows{
        {std::make_exception_ptr(BackendError(503, QStringLiteral("busy"), QStringLiteral("Tolm is busy."))),
         QStringLiteral("Tolm is busy.")},
        {std::make_exception_ptr(SnapshotDecodingError()),
         QStringLiteral("Tolm sent a session list this app could not read.")},
        {std::make_exception_ptr(Cancelled()), QStringLiteral("Could not reach Tolm.")},
        {std::make_exception_ptr(std::runtime_error("socket")), QStringLiteral("Could not reach Tolm.")},
    };
    for (const auto& [failure, sentence] : rows) {
        EXPECT_EQ(RefreshLoop::snapshotFailure(failure), sentence);
    }
}

TEST_F(Flows, TheLinkFollowsTheFirstRuleThatApplies) {
    struct Row {
        const char* name;
        ConnectorLocalState local;
        bool loaded;
        QList<MacDevice> devices;
        LinkState expected;
    };
    ConnectorLocalState notInstalled;
    ConnectorLocalState installedOnly;
    installedOnly.installed = true;
    // Linked and running, but the connector's own status file reports that it has to sign in
    // again. This is a different source from the device's expired token below.
    ConnectorLocalState signInRequired = configured();
    signInRequired.status = ConnectorStatusFile{};
    signInRequired.status->state = QStringLiteral("authentication_required");
    MacDevice pending = device();
    // Both flags are set so that two rules apply at once and the row shows which of them wins.
    pending.pendingApproval = true;
    pending.tokenExpired = true;
    pending.approvalCode = QStringLiteral("123");
    MacDevice expired = device();
    expired.tokenExpired = true;
    MacDevice connected = device();
    connected.connected = true;
    // The order shows in rows where several rules fit. A connected device does not help while the
    // connector is missing or unlinked. A required sign-in comes before "linked elsewhere" and
    // before "connected". Waiting for approval comes before an expired token. Running or stopped
    // decides only where no earlier rule applied, or where there is no snapshot yet.
    const QList<Row> rows{
        {"no connector", notInstalled, true, {connected}, LinkState::of(Kind::notInstalled)},
        {"installed, not linked", installedOnly, true, {connected}, LinkState::of(Kind::notLinked)},
        {"before a snapshot, running", configured(true), false, {}, LinkState::of(Kind::connecting)},
        {"before a snapshot, stopped", configured(false), false, {}, LinkState::of(Kind::stopped)},
        {"not among the devices",
         configured(),
         true,
         {device("other")},
         LinkState::of(Kind::linkedElsewhere)},
        {"not among the devices, sign-in required",
         signInRequired,
         true,
         {},
         LinkState::of(Kind::signInAgain)},
        {"pending wins over expired", configured(), true, {pending}, LinkState::waitingForApproval("123")},
        {"expired", configured(), true, {expired}, LinkState::of(Kind::signInAgain)},
        {"connected but sign-in required",
         signInRequired,
         true,
         {connected},
         LinkState::of(Kind::signInAgain)},
        {"connected", configured(), true, {connected}, LinkState::of(Kind::connected)},
        {"not connected, running", configured(true), true, {device()}, LinkState::of(Kind::connecting)},
        {"not connected, stopped", configured(false), true, {device()}, LinkState::of(Kind::stopped)},
    };
    AppModel& model = build();
    for (const Row& row : rows) {
        // Each row replaces the local state, the snapshot and the loaded flag, so nothing carries
        // over from the row before. The link is computed after all three, since it depends on
        // them.
        testing::ModelStateWriter(model).setLocal(row.local);
        MacSnapshot snapshot;
        snapshot.devices = row.devices;
        testing::ModelStateWriter(model).setSnapshot(snapshot);
        testing::ModelStateWriter(model).setSnapshotLoaded(row.loaded);
        model.computeLink();
        EXPECT_EQ(model.link(), row.expected) << row.name;
    }
}

TEST_F(Flows, ThisMacIsApprovedOnlyWhenTheCodesMatchExactly) {
    AppModel& model = build();
    const AuthUser user = signInAtStandIn();
    MacDevice waiting = device();
    waiting.pendingApproval = true;
    waiting.approvalCode = QStringLiteral("042");
    stand.macs().account(user.id).macs.devices = {waiting};
    testing::ModelStateWriter(model).setAccount(AccountState::signedIn(user));
    MacSnapshot snapshot;
    snapshot.devices = {waiting};
    // Puts the waiting device into the model without a request, so the log stays empty up to the
    // approval itself.
    model.linkAndSnapshot().applySnapshot(snapshot);

    // Each code is close to "042" but not the same text: "42" would match as a number and " 042"
    // after trimming. With nullopt the code comes from the local configuration; the "0420" passed
    // in begins with the right code but must not match either.
    for (const QString& other : {QStringLiteral("42"), QStringLiteral(" 042"), QStringLiteral("043")}) {
        testing::ModelStateWriter(model).setLocal(configured(true, other));
        model.computeLink();
        runTask(model.approveThisMacIfWaiting(std::nullopt));
        runTask(model.approveThisMacIfWaiting(QStringLiteral("0420")));
    }
    // Without a local code and without one passed in there is nothing to compare, so no approval
    // may be sent.
    testing::ModelStateWriter(model).setLocal(configured(true));
    runTask(model.approveThisMacIfWaiting(std::nullopt));
    EXPECT_TRUE(stand.receivedRequestsUnder(QStringLiteral("/v1/mac/devices/")).isEmpty());
    EXPECT_EQ(model.link(), LinkState::waitingForApproval(QStringLiteral("042")));

    // Keeps the first approval waiting for its answer, so that the second call below arrives while
    // it is under way.
    stand.holdNext(QStringLiteral("/v1/mac/devices/"));
    bool approved = false;
    // The captures belong to the lambda object and not to the coroutine, so the lambda is a named
    // variable that lives until the coroutine has ended. Calling a temporary lambda would leave
    // the references dangling.
    const auto firstCall = [&]() -> QCoro::Task<> {
        co_await model.approveThisMacIfWaiting(QStringLiteral("042"));
        approved = true;
    };
    auto first = firstCall();
    ASSERT_TRUE(waitUntil([&] { return stand.heldCount() == 1; }));
    // Uses the matching code, so only the running approval can be the reason for returning. The
    // one request counted below confirms it.
    runTask(model.approveThisMacIfWaiting(QStringLiteral("042")));
    EXPECT_FALSE(approved) << "a second call while the first runs returns at once";
    stand.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return approved; }));
    EXPECT_EQ(stand.receivedRequestsUnder(QStringLiteral("/v1/mac/devices/")).size(), 1);
    // The device no longer waits but has not connected yet, and the connector is running, so the
    // link is computed as connecting.
    EXPECT_EQ(model.link(), LinkState::of(Kind::connecting));
    ASSERT_TRUE(model.notice().has_value());
    EXPECT_EQ(model.notice()->text, LinkAndSnapshot::linkedNotice);
    EXPECT_EQ(model.notice()->tone, Notice::Tone::success);
}

TEST_F(Flows, AFailedApprovalIsOnlyLoggedAndTriedAgainLater) {
    AppModel& model = build();
    const AuthUser user = signInAtStandIn();
    MacDevice waiting = device();
    waiting.pendingApproval = true;
    waiting.approvalCode = QStringLiteral("042");
    stand.macs().account(user.id).macs.devices = {waiting};
    testing::ModelStateWriter(model).setAccount(AccountState::signedIn(user));
    testing::ModelStateWriter(model).setLocal(configured(true, QStringLiteral("042")));
    MacSnapshot snapshot;
    snapshot.devices = {waiting};
    model.linkAndSnapshot().applySnapshot(snapshot);
    model.computeLink();

    // Fails one request. The call after it has the same code and must try again, so a failed
    // attempt may not be remembered as done; together they make two requests.
    stand.failNext(QStringLiteral("/v1/mac/devices/"), 500);
    runTask(model.approveThisMacIfWaiting(std::nullopt));
    // The failure shows no notice, and the link keeps its code for the next attempt.
    EXPECT_EQ(model.notice(), std::nullopt);
    EXPECT_EQ(model.link(), LinkState::waitingForApproval(QStringLiteral("042")));
    runTask(model.approveThisMacIfWaiting(std::nullopt));
    EXPECT_EQ(stand.receivedRequestsUnder(QStringLiteral("/v1/mac/devices/")).size(), 2);
    EXPECT_EQ(model.notice()->text, LinkAndSnapshot::linkedNotice);
}

TEST_F(Flows, AFinishedSessionOfThisMacIsAnnouncedUnlessTheUserIsLookingAtIt) {
    AppModel& model = build();
    testing::ModelStateWriter(model).setAccount(
        AccountState::signedIn(AuthUser{"u", std::nullopt, std::nullopt, std::nullopt}));
    testing::ModelStateWriter(model).setLocal(configured());
    LinkAndSnapshot& flow = model.linkAndSnapshot();
    const auto snapshotOf = [](QList<MacSession> sessions) {
        MacSnapshot snapshot;
        snapshot.devices = {device()};
        snapshot.sessions = std::move(sessions);
        return snapshot;
    };
    const MacSession one = session("s1", MacSessionState::busy);
    const MacSession two = session("s2", MacSessionState::busy);
    // There is no earlier state to compare with, so a first snapshot announces nothing.
    flow.applySnapshot(snapshotOf({one, two}));
    EXPECT_TRUE(notifier.posted.isEmpty());

    // The step from busy to ready is what counts as finished. Both sessions take it in the same
    // snapshot and each gets its own notification.
    flow.applySnapshot(
        snapshotOf({session("s1", MacSessionState::ready), session("s2", MacSessionState::ready)}));
    ASSERT_EQ(notifier.posted.size(), 2);
    const UserNotification done = notifier.posted.first();
    EXPECT_TRUE(done.identifier.startsWith(QStringLiteral("done-mac-this/claude/s")));
    // Both identifiers end in the same number, so the session part has to keep them apart.
    EXPECT_TRUE(done.identifier.endsWith(QStringLiteral("-1700000000")));
    EXPECT_NE(notifier.posted[0].identifier, notifier.posted[1].identifier);
    EXPECT_EQ(done.title, QStringLiteral("Claude finished"));
    EXPECT_EQ(done.body, QStringLiteral("Fix the build \u00B7 /work/tolm"));
    EXPECT_EQ(done.userInfo, (QVariantMap{{"page", "sessions"}}));

    notifier.posted.clear();
    // Makes both sessions busy again, so the next snapshot has a change to judge: one goes offline
    // and the other is missing from the list.
    flow.applySnapshot(snapshotOf({one, two}));
    flow.applySnapshot(snapshotOf({session("s1", MacSessionState::offline)}));
    EXPECT_TRUE(notifier.posted.isEmpty()) << "offline and gone are not finished";

    flow.applySnapshot(snapshotOf({one}));
    // Being looked at takes three things together: the sessions page, this session open on it, and
    // the application in front. The third is true by default in the fixture.
    model.setPage(AppPage::sessions);
    model.setOpenSessionKey(one.conversationKey());
    flow.applySnapshot(snapshotOf({session("s1", MacSessionState::ready)}));
    EXPECT_TRUE(notifier.posted.isEmpty()) << "the user is looking at it";
    flow.applySnapshot(snapshotOf({one}));
    // Page and open session stay as they were, so the background alone brings the notification
    // back.
    applicationActive = false;
    flow.applySnapshot(snapshotOf({session("s1", MacSessionState::ready)}));
    EXPECT_EQ(notifier.posted.size(), 1) << "in the background it is announced";

    // The change from busy to ready is the same as before, so the unchanged count comes from the
    // notifier being unavailable.
    notifier.isAvailable = false;
    flow.applySnapshot(snapshotOf({one}));
    flow.applySnapshot(snapshotOf({session("s1", MacSessionState::ready)}));
    EXPECT_EQ(notifier.posted.size(), 1) << "nothing is posted where notifications are not available";
}

TEST_F(Flows, ATaskThatEndedWhileLidClosedModeWasOffKeepsTheModeTurnedOnLaterAwakeForItsGrace) {
    AppModel& model = build();
    runTask(model.start());
    ASSERT_EQ(model.awake().settings().mode, AwakeMode::off);
    testing::ModelStateWriter(model).setAccount(
        AccountState::signedIn(AuthUser{"u", std::nullopt, std::nullopt, std::nullopt}));
    testing::ModelStateWriter(model).setLocal(configured());
    LinkAndSnapshot& flow = model.linkAndSnapshot();
    const auto snapshotOf = [](MacSessionState state) {
        MacSnapshot snapshot;
        snapshot.devices = {device()};
        snapshot.sessions = {session("s1", state)};
        return snapshot;
    };
    // Moves the wall time, after which the test calls evaluate() itself where it wants a new
    // decision.
    const auto passTime = [this](qint64 milliseconds) {
        clock.setWallTime(clock.nowMilliseconds() + milliseconds);
    };
    flow.applySnapshot(snapshotOf(MacSessionState::busy));
    passTime(20 * 60'000);
    flow.applySnapshot(snapshotOf(MacSessionState::ready));
    passTime(2 * 60'000);

    // The task ended at minute 20 and the mode goes on at minute 22, so the end must have been
    // recorded while the mode was still off. At minute 30 the ten minutes are used up and the hold
    // ends.
    model.awake().turnOn(AwakeMode::whileTasksRun);
    EXPECT_TRUE(model.awake().holding()) << "the task ended two minutes ago, within the ten-minute grace";
    passTime(8 * 60'000);
    model.awake().evaluate();
    EXPECT_FALSE(model.awake().holding());
}

TEST_F(Flows, EachDecisionIsAnnouncedOnceFromTheSnapshotOrTheSocket) {
    AppModel& model = build();
    LinkAndSnapshot& flow = model.linkAndSnapshot();
    TerminalDecision question;
    question.id = QStringLiteral("d1");
    question.title = QStringLiteral("Allow npm test?");
    AssistantServerEvent::StatePayload live;
    // The key holds device, provider and session. No snapshot has come yet, so the "Codex" in the
    // title can only be taken from the key.
    live.sessionKey = QStringLiteral("mac-this/codex/s9");
    live.decisions = {question};
    model.socketEvent(AssistantServerEvent(live));
    ASSERT_EQ(notifier.posted.size(), 1);
    EXPECT_EQ(notifier.posted.first().identifier, QStringLiteral("decision-mac-this/codex/s9/d1"));
    EXPECT_EQ(notifier.posted.first().title, QStringLiteral("Codex needs your OK"));
    EXPECT_EQ(notifier.posted.first().body, QStringLiteral("Allow npm test?")) << "its session is not known";

    MacSnapshot snapshot;
    MacSession codex = session("s9", MacSessionState::busy);
    codex.provider = AssistantProvider::codex;
    snapshot.sessions = {codex};
    // The first entry is the decision that the socket has already brought, now from the other
    // source. The second differs in its id alone, so the total rises by one, from 1 to 2.
    snapshot.decisions = {PendingDecision{thisMac, AssistantProvider::codex, "s9", question},
                          PendingDecision{thisMac, AssistantProvider::codex, "s9", [&] {
                                              TerminalDecision other = question;
                                              other.id = QStringLiteral("d2");
                                              return other;
                                          }()}};
    flow.applySnapshot(snapshot);
    ASSERT_EQ(notifier.posted.size(), 2);
    // With the session now known, the body also names the last part of its folder: "/work/tolm"
    // gives "tolm".
    EXPECT_EQ(notifier.posted.last().body, QStringLiteral("Allow npm test? \u00B7 tolm"));
    // The same snapshot comes again with each poll, so announcing from it a second time would
    // repeat the notification every few seconds.
    flow.applySnapshot(snapshot);
    EXPECT_EQ(notifier.posted.size(), 2);
}

TEST_F(Flows, PruningTheAnnouncedDecisionsKeepsEveryOneStillPending) {
    AppModel& model = build();
    LinkAndSnapshot& flow = model.linkAndSnapshot();
    const auto decisions = [](int from, int count) {
        QList<PendingDecision> list;
        for (int index = from; index < from + count; ++index) {
            TerminalDecision made;
            made.id = QString::number(index);
            list.append(PendingDecision{thisMac, AssistantProvider::claude, "s", made});
        }
        return list;
    };
    MacSnapshot snapshot;
    snapshot.decisions = decisions(0, 3);
    flow.applySnapshot(snapshot);
    // Ids 100 to 597 do not overlap with the snapshot's 0 to 2, so 3 + 498 = 501 decisions are
    // announced and remembered.
    flow.noteDecisions(decisions(100, 498));
    EXPECT_EQ(notifier.posted.size(), 501);
    EXPECT_EQ(flow.knownDecisions().size(), 501);
    // Gives the flow an occasion to forget old decisions. If it dropped 0, 1 or 2, the snapshot
    // would announce them again and the count would pass 501.
    flow.applySnapshot(snapshot);
    EXPECT_EQ(notifier.posted.size(), 501) << "the snapshot's waiting decisions are not announced again";
    EXPECT_LE(flow.knownDecisions().size(), 501);
}

TEST_F(Flows, TheLostConnectionIsAnnouncedOncePerOutageAfter180Seconds) {
    AppModel& model = build();
    LinkAndSnapshot& flow = model.linkAndSnapshot();
    testing::ModelStateWriter(model).setLink(LinkState::of(Kind::stopped));
    flow.watchConnection();
    // These 200 seconds must not count towards the outage, because nobody is signed in.
    clock.advance(200'000);
    flow.watchConnection();
    EXPECT_TRUE(notifier.posted.isEmpty()) << "signed out";

    testing::ModelStateWriter(model).setAccount(
        AccountState::signedIn(AuthUser{"u", std::nullopt, std::nullopt, std::nullopt}));
    flow.watchConnection();
    EXPECT_TRUE(notifier.posted.isEmpty()) << "onboarding is not complete";
    model.setOnboardingComplete(true);
    // The outage starts with this call, the first one made while signed in and with onboarding
    // complete.
    flow.watchConnection();
    clock.advance(180'000);
    flow.watchConnection();
    EXPECT_TRUE(notifier.posted.isEmpty()) << "exactly 180 s is not more than 180 s";
    clock.advance(1);
    // The time is over by now, but waiting for approval is not a lost connection and announces
    // nothing.
    testing::ModelStateWriter(model).setLink(LinkState::of(Kind::waitingForApproval));
    flow.watchConnection();
    EXPECT_TRUE(notifier.posted.isEmpty());
    // Announced at once without moving the clock, so the wait for approval has not restarted the
    // count. The second call is in the same outage and adds nothing.
    testing::ModelStateWriter(model).setLink(LinkState::of(Kind::signInAgain));
    flow.watchConnection();
    flow.watchConnection();
    ASSERT_EQ(notifier.posted.size(), 1);
    EXPECT_EQ(notifier.posted.first(),
              (UserNotification{"disconnected",
                                "Tolm lost its connection",
                                "Claude and Codex on this Mac cannot be reached. Open Tolm to "
                                "reconnect.",
                                {}}));

    // A connected link ends the outage and allows a new announcement. The next one is counted from
    // the first call that finds the link down again.
    testing::ModelStateWriter(model).setLink(LinkState::of(Kind::connected));
    flow.watchConnection();
    testing::ModelStateWriter(model).setLink(LinkState::of(Kind::connecting));
    flow.watchConnection();
    clock.advance(180'001);
    flow.watchConnection();
    EXPECT_EQ(notifier.posted.size(), 2) << "a new outage is announced again";
}

TEST_F(Flows, TheEndOfLidClosedModeIsAnnouncedAndShown) {
    AppModel& model = build();
    // The end time is part of the identifier and keeps its fraction: a whole number gives
    // "1700000000.0" and the next one "1700000000.25", so two ends within one second stay apart.
    model.awakeEnded(AwakeEnd(AwakeEndReason::released, 1'700'000'000));
    model.awakeEnded(AwakeEnd(AwakeEndReason::batteryFloor, 1'700'000'000.25));
    ASSERT_EQ(notifier.posted.size(), 2);
    EXPECT_EQ(notifier.posted[0].identifier, QStringLiteral("awake-1700000000.0"));
    EXPECT_EQ(notifier.posted[0].body, QStringLiteral("You turned off lid-closed mode."));
    EXPECT_EQ(notifier.posted[0].userInfo, (QVariantMap{{"page", "awake"}}));
    EXPECT_EQ(notifier.posted[1].identifier, QStringLiteral("awake-1700000000.25"));
    EXPECT_EQ(notifier.posted[1].title, QStringLiteral("Lid-closed mode ended"));
    // The notice on screen is that of the latest end, here the battery, while both notifications
    // stay posted.
    EXPECT_EQ(model.notice()->tone, Notice::Tone::warning);
    EXPECT_EQ(model.notice()->text, QStringLiteral("The battery reached your low-battery limit."));
}

TEST_F(Flows, ANotificationClickShowsTheWindowOnItsPageOrOnTheCurrentOne) {
    AppModel& model = build();
    int windowsShown = 0;
    QObject::connect(&model, &AppModel::mainWindowRequested, [&windowsShown] { ++windowsShown; });
    // The order of the rows matters. The first one moves to the awake page, and the next three
    // have no usable page entry and must leave the model there. With another row first, they would
    // expect a different page.
    const struct {
        const char* name;
        QVariantMap userInfo;
        AppPage shown;
    } rows[] = {
        {"the end of lid-closed mode", {{"page", "awake"}}, AppPage::awake},
        {"no page entry", {}, AppPage::awake},
        {"a page that does not exist", {{"page", "inbox"}}, AppPage::awake},
        {"a page entry that is not text", {{"page", 2}}, AppPage::awake},
        {"a decision", {{"page", "sessions"}}, AppPage::sessions},
    };
    for (const auto& row : rows) {
        // The window must be asked for exactly once per click, even when the page entry is of no
        // use.
        const int before = windowsShown;
        model.openNotification(row.userInfo);
        EXPECT_EQ(model.page(), row.shown) << row.name;
        EXPECT_EQ(windowsShown, before + 1) << row.name;
    }
}

TEST_F(Flows, PreparingToQuitStopsTheSetupEmptiesTheChatsSavesTheCountsAndLetsTheHoldGo) {
    // Stored before the model is built, so that starting the awake controller reads this mode and
    // takes the hold at once.
    AwakeSettings settings;
    settings.mode = AwakeMode::untilTurnedOff;
    preferences.setData(AwakeController::settingsKey, settings.encoded());
    AppModel& model = build();
    model.awake().start();
    ASSERT_TRUE(model.awake().holding());
    // Copies of a stop source share one state, so a stop requested through the model's copy is
    // visible in this one.
    std::stop_source setup;
    model.setAutomaticSetup(QStringLiteral("user-1"), setup);
    model.chat().setDraft(QStringLiteral("half a question"));
    LocalStats stats = model.stats();
    stats.tasksSent = 7;
    model.setStats(stats);

    runTask(model.prepareToQuit());
    EXPECT_TRUE(setup.stop_requested());
    EXPECT_TRUE(model.chat().draft().isEmpty());
    // Loaded from the preferences and not taken from the model, so this shows that the counts were
    // really saved.
    EXPECT_EQ(LocalStats::load(preferences, 0).tasksSent, 7);
    EXPECT_FALSE(model.awake().holding());
    // Exactly one release reaches the helper; the stored mode is left alone, so only the hold
    // ends.
    EXPECT_EQ(helper.callsOf(FakeHelperConnection::CallKind::release).size(), 1);
    EXPECT_EQ(model.awake().settings().mode, AwakeMode::untilTurnedOff)
        << "the mode stays for the next start";
}

TEST_F(Flows, TheUpdateCheckRunsAtMostEverySixHours) {
    stand.updateFeed().publish(devservice::UpdateFeedStandIn::development,
                               QStringLiteral(R"({"version":"1.3.0","url":"https://%1/macappdev/"})")
                                   .arg(stand.origin().host())
                                   .toUtf8());
    AppModel& model = build();
    // Nobody is signed in yet, so this pass must not ask for an update although one is on offer.
    runTask(model.refresh());
    const auto checks = [&] {
        return stand.receivedRequests(QStringLiteral("/macappdev/latest.json")).size();
    };
    EXPECT_EQ(checks(), 0) << "never while signed out";

    testing::ModelStateWriter(model).setAccount(AccountState::signedIn(signInAtStandIn()));
    runTask(model.refresh());
    EXPECT_EQ(checks(), 1);
    ASSERT_TRUE(model.update().has_value());
    EXPECT_EQ(model.update()->version, QStringLiteral("1.3.0"));

    stand.updateFeed().publish(devservice::UpdateFeedStandIn::development, "{}", 500);
    // Exactly the interval is still too early; the check needs more than that, which the extra
    // millisecond below provides.
    clock.advance(RefreshLoop::updateIntervalMilliseconds);
    runTask(model.refresh());
    EXPECT_EQ(checks(), 1);
    clock.advance(1);
    runTask(model.refresh());
    // This answer is a failure. It removes the offered version and also counts as a check, so the
    // refresh that follows straight away does not ask again.
    EXPECT_EQ(checks(), 2);
    EXPECT_EQ(model.update(), std::nullopt) << "a failed check clears the offer";
    runTask(model.refresh());
    EXPECT_EQ(checks(), 2) << "and the next waits six hours too";
}

TEST_F(Flows, TheSocketIsSwitchedOnByAConnectedLinkAndOnlyASignOutSwitchesItOff) {
    AppModel& model = build();
    const AuthUser user = signInAtStandIn();
    MacDevice linked = device();
    linked.connected = true;
    stand.macs().account(user.id).macs.devices = {linked};
    // The write helper takes a path below the home folder and ConnectorPaths gives a full one,
    // hence the conversion.
    home.write(QDir(home.path()).relativeFilePath(ConnectorPaths(home.path()).config()),
               R"({"version":1,"baseURL":"http://127.0.0.1","credentials":{"deviceId":"mac-this"}})");
    // The device is connected and the configuration is in place, so the missing account is the one
    // thing that keeps the socket off.
    runTask(model.refresh());
    EXPECT_FALSE(model.socket().isEnabled()) << "signed out";

    testing::ModelStateWriter(model).setAccount(AccountState::signedIn(user));
    runTask(model.refresh());
    EXPECT_EQ(model.link(), LinkState::of(Kind::connected));
    EXPECT_TRUE(model.socket().isEnabled());
    EXPECT_EQ(sockets.count(), 1);

    // The link gets worse, but the socket stays on and the count stays at 1, so the refresh
    // neither closes it nor opens another.
    linked.connected = false;
    linked.tokenExpired = true;
    stand.macs().account(user.id).macs.devices = {linked};
    runTask(model.refresh());
    EXPECT_EQ(model.link(), LinkState::of(Kind::signInAgain));
    EXPECT_TRUE(model.socket().isEnabled()) << "a refresh never switches it off";
    EXPECT_EQ(sockets.count(), 1);

    runTask(model.accountFlows().signOut());
    EXPECT_FALSE(model.socket().isEnabled());
}

TEST_F(Flows, SignInFailuresBecomeSentencesAndACancelStaysQuiet) {
    AppModel& model = build();
    webBehaviour = FakeWebAuthSession::Behaviour::cancel;
    runTask(model.accountFlows().signIn(OAuthProvider::apple));
    // Cancelling is the user's own choice, so it leaves no error, but the busy state has to end as
    // it does after a failure.
    EXPECT_EQ(model.signInError(), std::nullopt);
    EXPECT_FALSE(model.signingIn());

    webBehaviour = FakeWebAuthSession::Behaviour::fail;
    runTask(model.accountFlows().signIn(OAuthProvider::google));
    EXPECT_EQ(model.signInError(), QStringLiteral("Google sign-in could not open. Try again."));
    EXPECT_FALSE(model.signingIn());

    runTask(model.accountFlows().sendEmailCode(QStringLiteral("not an address")));
    EXPECT_EQ(model.signInError(), QStringLiteral("Enter a valid email address."));
    // The invalid address is refused before a code counts as sent, so the form does not move on to
    // the code field.
    EXPECT_FALSE(model.emailCodeSent());

    runTask(model.accountFlows().sendEmailCode(QStringLiteral("ada@example.com")));
    EXPECT_EQ(model.signInError(), std::nullopt);
    EXPECT_TRUE(model.emailCodeSent());
    // A wrong code leaves a sentence and the code field, and the account is still the initial
    // loading state because start() has not run here. The user can then enter the right code
    // without asking for another.
    runTask(
        model.accountFlows().verifyEmailCode(QStringLiteral("ada@example.com"), QStringLiteral("000000")));
    EXPECT_TRUE(model.signInError().has_value());
    EXPECT_TRUE(model.emailCodeSent()) << "the code field stays";
    EXPECT_EQ(model.account(), AccountState::loading());

    const QString code = *stand.auth().lastCode(QStringLiteral("ada@example.com"));
    runTask(model.accountFlows().verifyEmailCode(QStringLiteral("ada@example.com"), code));
    EXPECT_TRUE(model.account().isSignedIn());
    EXPECT_FALSE(model.emailCodeSent());
    EXPECT_EQ(model.signInError(), std::nullopt);
    // The flow waits for the first refresh, so the snapshot is there as soon as the task returns
    // and no further waiting is needed.
    EXPECT_TRUE(model.snapshotLoaded()) << "the first refresh ran before signing in ended";
}

TEST_F(Flows, ABrowserSignInSignsInAndRefreshes) {
    AppModel& model = build();
    // The browser fake follows the redirect by default, so the sign-in runs through to its end
    // without a real browser.
    runTask(model.accountFlows().signIn(OAuthProvider::google));
    EXPECT_TRUE(model.account().isSignedIn());
    EXPECT_FALSE(model.signingIn());
    EXPECT_TRUE(model.snapshotLoaded());
}

TEST_F(Flows, SignOutEndsInASignedOutStateAndSaysSoOnceAsAForcedOneDoes) {
    AppModel& model = build();
    runTask(model.start());
    runTask(model.accountFlows().sendEmailCode(QStringLiteral("ada@example.com")));
    runTask(model.accountFlows().verifyEmailCode(QStringLiteral("ada@example.com"),
                                                 *stand.auth().lastCode(QStringLiteral("ada@example.com"))));
    ASSERT_TRUE(model.account().isSignedIn());
    // The page, the open session and the running setup are filled in first, so that the checks
    // after the sign-out have something to find cleared.
    model.setPage(AppPage::sessions);
    model.setOpenSessionKey(QStringLiteral("mac/claude/s"));
    SetupProgress running;
    running.running = true;
    model.setSetup(running);

    runTask(model.accountFlows().signOut());
    // The authentication service reports the sign-out as well. Processing events lets that report
    // arrive before the state is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(model.account(), AccountState::signedOut());
    EXPECT_EQ(model.page(), AppPage::home);
    EXPECT_EQ(model.openSessionKey(), std::nullopt);
    EXPECT_EQ(model.snapshot(), MacSnapshot::empty());
    EXPECT_FALSE(model.snapshotLoaded());
    EXPECT_EQ(model.link(), LinkState());
    EXPECT_EQ(model.setup(), SetupProgress());
    EXPECT_FALSE(model.socket().isEnabled());
    ASSERT_TRUE(model.notice().has_value()) << "the user's own sign-out says so too";
    EXPECT_EQ(model.notice()->text, AccountFlows::signedOutNotice);
    EXPECT_EQ(model.notice()->tone, Notice::Tone::warning);
    // With the notice removed, a second report that still comes in would show by setting it again.
    model.setNotice(std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_EQ(model.notice(), std::nullopt) << "said once, not again when the service's report comes";

    runTask(model.accountFlows().sendEmailCode(QStringLiteral("ada@example.com")));
    runTask(model.accountFlows().verifyEmailCode(QStringLiteral("ada@example.com"),
                                                 *stand.auth().lastCode(QStringLiteral("ada@example.com"))));
    ASSERT_TRUE(model.account().isSignedIn());
    // The service ends the session: signing out elsewhere reaches the model through the listener.
    runTask(model.auth().signOut());
    // The account flow did not start this sign-out, so the change comes in through the listener
    // and has to be waited for.
    EXPECT_TRUE(waitUntil([&] { return model.account() == AccountState::signedOut(); }));
    ASSERT_TRUE(model.notice().has_value());
    EXPECT_EQ(model.notice()->text, AccountFlows::signedOutNotice);
}

TEST_F(Flows, SnapshotsApplyInTheOrderTheyArriveAndOnlyForTheirAccount) {
    AppModel& model = build();
    LinkAndSnapshot& flow = model.linkAndSnapshot();
    testing::ModelStateWriter(model).setAccount(
        AccountState::signedIn(AuthUser{"ada", std::nullopt, std::nullopt, std::nullopt}));
    testing::ModelStateWriter(model).setLocal(configured());
    MacSnapshot older;
    older.sessions = {session("s1", MacSessionState::busy)};
    MacSnapshot newer;
    newer.sessions = {session("s1", MacSessionState::ready)};

    const LinkAndSnapshot::Ticket first = flow.ticket();
    const LinkAndSnapshot::Ticket second = flow.ticket();
    // Tickets are applied in the opposite order of their making. Both are accepted, and the one
    // applied last stays in the model; going from busy to ready between them posts the one
    // notification.
    EXPECT_TRUE(flow.apply(second, older));
    EXPECT_TRUE(flow.apply(first, newer)) << "the service's latest answer counts, whoever asked first";
    EXPECT_EQ(model.snapshot(), newer);
    EXPECT_EQ(notifier.posted.size(), 1);

    // The same user id signs in again below, so the id cannot reveal that this ticket is old.
    // Forgetting the snapshots is what makes it invalid.
    const LinkAndSnapshot::Ticket beforeSignOut = flow.ticket();
    testing::ModelStateWriter(model).setAccount(AccountState::signedOut());
    model.forgetSnapshots();
    testing::ModelStateWriter(model).setAccount(
        AccountState::signedIn(AuthUser{"ada", std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_FALSE(flow.apply(beforeSignOut, older))
        << "nothing fetched before a sign-out reaches the next sign-in";
    // Here no sign-out lies in between; the account simply changes to another id, and the ticket
    // made for the first one is refused.
    const LinkAndSnapshot::Ticket forBob = flow.ticket();
    testing::ModelStateWriter(model).setAccount(
        AccountState::signedIn(AuthUser{"bob", std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_FALSE(flow.apply(forBob, older)) << "fetched for another user";
    // Refused snapshots must not announce anything either, so the count is still the one from the
    // accepted pair.
    EXPECT_EQ(notifier.posted.size(), 1);
}

TEST_F(Flows, ARefreshThatOutlivesASignOutChangesNothing) {
    AppModel& model = build();
    const AuthUser user = signInAtStandIn();
    stand.macs().account(user.id).macs.devices = {device()};
    testing::ModelStateWriter(model).setAccount(AccountState::signedIn(user));
    model.accountFlows().installListener();
    // Stops the refresh between its request and its answer, so that the sign-out below falls in
    // that gap.
    stand.holdNext(QStringLiteral("/v1/mac/sessions"));
    bool done = false;
    const auto passCall = [&]() -> QCoro::Task<> {
        co_await model.refresh();
        done = true;
    };
    auto pass = passCall();
    ASSERT_TRUE(waitUntil([&] { return stand.heldCount() == 1; }));
    runTask(model.accountFlows().signOut());
    // The late answer still lists a device. It has to be thrown away, or the signed-out model
    // would show the account's Macs.
    stand.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(model.snapshot(), MacSnapshot::empty());
    EXPECT_FALSE(model.snapshotLoaded());
    EXPECT_EQ(model.link(), LinkState());
}

TEST_F(Flows, AServiceThatCannotBeReachedEndsConnectedWithinOnePass) {
    AppModel& model = build();
    const AuthUser user = signInAtStandIn();
    MacDevice connected = device();
    connected.connected = true;
    stand.macs().account(user.id).macs.devices = {connected};
    home.write(QDir(home.path()).relativeFilePath(ConnectorPaths(home.path()).config()),
               R"({"version":1,"baseURL":"http://127.0.0.1","credentials":{"deviceId":"mac-this"}})");
    testing::ModelStateWriter(model).setAccount(AccountState::signedIn(user));
    runTask(model.refresh());
    ASSERT_EQ(model.link(), LinkState::of(Kind::connected));

    // The last good snapshot says "connected". If the failed pass left it in force, the link would
    // go on claiming a connection that nobody has confirmed.
    stand.inject({devservice::Failure::Kind::drop, "GET", "/v1/mac/sessions", 0, {}, -1});
    runTask(model.refresh());
    ASSERT_TRUE(model.snapshotError().has_value());
    EXPECT_NE(model.link(), LinkState::of(Kind::connected)) << "the failed pass cannot vouch for it";
    stand.clearFailures();
    runTask(model.refresh());
    EXPECT_EQ(model.link(), LinkState::of(Kind::connected)) << "the next answer brings it back";
}

TEST_F(Flows, AfterSigningOutAndInAgainAPageThatReloadsOnTheNewUserGetsItsChats) {
    stand.chat().seedThread({{"id", "thread-a"}, {"title", "Alpha"}});
    AppModel& model = build();
    runTask(model.start());
    // As the chat page does: it asks for the list when the signed-in user changes.
    std::vector<QCoro::Task<>> reloads;
    // The handler writes to a local list while the model belongs to the fixture and outlives the
    // test body, so it is disconnected at the end.
    const QMetaObject::Connection reloading = QObject::connect(&model, &AppModel::userChanged, &model, [&] {
        reloads.push_back(model.chat().refreshThreads(false));
    });
    const QString email = QStringLiteral("ada@example.com");
    // The sign-out empties the list, so the one chat in the second round has to be loaded anew.
    // Leftover loading state from the first user would stop that reload.
    for (int round = 0; round < 2; ++round) {
        runTask(model.accountFlows().sendEmailCode(email));
        runTask(model.accountFlows().verifyEmailCode(email, *stand.auth().lastCode(email)));
        ASSERT_TRUE(model.account().isSignedIn());
        EXPECT_TRUE(waitUntil([&] { return model.chat().threads().size() == 1; })) << "round " << round;
        EXPECT_TRUE(waitUntil([&] { return !model.chat().loadingThreads(); }));
        runTask(model.accountFlows().signOut());
        EXPECT_TRUE(model.chat().threads().isEmpty());
    }
    QObject::disconnect(reloading);
}

TEST_F(Flows, AKeychainThatCannotKeepTheSessionIsToldAsAWarning) {
    // Set before start(), which is when the stored session is read. The launch ends signed out and
    // not in an endless loading state, and the number from the keychain is put into the sentence.
    keychain.refuseReads(-1);
    AppModel& model = build();
    runTask(model.start());
    EXPECT_EQ(model.account(), AccountState::signedOut());
    ASSERT_TRUE(model.notice().has_value()) << "the welcome says why no one is signed in";
    EXPECT_EQ(model.notice()->tone, Notice::Tone::warning);
    EXPECT_EQ(model.notice()->text,
              QStringLiteral("Tolm could not read your sign-in from the keychain (-1)."));

    keychain.refuseReads(std::nullopt);
    model.setNotice(std::nullopt);
    const QString email = QStringLiteral("ada@example.com");
    runTask(model.accountFlows().sendEmailCode(email));
    runTask(model.accountFlows().verifyEmailCode(email, *stand.auth().lastCode(email)));
    ASSERT_TRUE(model.account().isSignedIn());
    // The sign-in itself could still be saved. Asking for a token with true then brings another
    // write, and that one is refused.
    keychain.refuseWrites(-25308);
    runTask(model.auth().accessToken(true));
    // The warning does not have to be there when the token call returns, so the test waits for it.
    ASSERT_TRUE(waitUntil([&] { return model.notice().has_value(); }));
    EXPECT_EQ(model.notice()->text,
              QStringLiteral("Tolm could not save your sign-in to the keychain (-25308)."));
}

TEST_F(Flows, LidClosedTimeAddsUpTheIntervalsTheAwakeTimerReports) {
    AppModel& model = build();
    runTask(model.start());
    // The signal is sent by the test in place of the timer: 30 + 45.5 = 75.5, so intervals are
    // added up and fractions are kept.
    Q_EMIT model.awake().awakeSecondsElapsed(30);
    Q_EMIT model.awake().awakeSecondsElapsed(45.5);
    EXPECT_DOUBLE_EQ(model.stats().awakeSeconds, 75.5);
}

TEST_F(Flows, ARefreshWhoseUserLeftMidFetchStopsThere) {
    // A newer version is on offer, so an empty update at the end means that the check did not run,
    // not that there was nothing to find.
    stand.updateFeed().publish(devservice::UpdateFeedStandIn::development,
                               QStringLiteral(R"({"version":"1.3.0","url":"https://%1/macappdev/"})")
                                   .arg(stand.origin().host())
                                   .toUtf8());
    const struct {
        const char* name;
        bool signOut;
    } rows[] = {{"signed out", true}, {"another user", false}};
    for (const auto& row : rows) {
        AppModel& model = build();
        testing::ModelStateWriter(model).setAccount(AccountState::signedIn(signInAtStandIn()));
        // Each row signs in anew; clearing the log leaves only what this row's refresh sends.
        stand.clearReceived();
        stand.holdNext(QStringLiteral("/v1/mac/sessions"));
        bool done = false;
        const auto passCall = [&]() -> QCoro::Task<> {
            co_await model.refresh();
            done = true;
        };
        auto pass = passCall();
        ASSERT_TRUE(waitUntil([&] { return stand.heldCount() == 1; })) << row.name;
        // The two rows differ in how the user leaves: by a real sign-out, or by another account
        // taking the place without one. The second case shows that being signed in is not enough;
        // it has to be the same user.
        if (row.signOut) {
            runTask(model.accountFlows().signOut());
        } else {
            testing::ModelStateWriter(model).setAccount(
                AccountState::signedIn(AuthUser{"bob", std::nullopt, std::nullopt, std::nullopt}));
        }
        stand.releaseHeld();
        ASSERT_TRUE(waitUntil([&] { return done; })) << row.name;
        // The update check comes after the snapshot in a pass, so its absence shows that the
        // refresh ended when the answer arrived.
        EXPECT_TRUE(stand.receivedRequests(QStringLiteral("/macappdev/latest.json")).isEmpty()) << row.name;
        EXPECT_EQ(model.update(), std::nullopt) << row.name;
        EXPECT_FALSE(model.snapshotLoaded()) << row.name;
    }
}

TEST_F(Flows, NoAutomaticSetupForAUserWhoCameInDuringTheFirstRefresh) {
    AppModel& model = build();
    testing::ModelStateWriter(model).setAccount(AccountState::signedIn(signInAtStandIn()));
    // The connector is missing, so the setup would start for whoever is signed in once the pass ends.
    testing::ModelStateWriter(model).setLink(LinkState::of(Kind::notInstalled));
    stand.holdNext(QStringLiteral("/v1/mac/sessions"));
    bool done = false;
    const auto afterSignInCall = [&]() -> QCoro::Task<> {
        co_await model.accountFlows().afterSignIn();
        done = true;
    };
    auto signingIn = afterSignInCall();
    ASSERT_TRUE(waitUntil([&] { return stand.heldCount() == 1; }));
    // The user changes while the first refresh waits for its answer. The link is set once more, so
    // the condition for a setup still holds and only the changed user can prevent it.
    testing::ModelStateWriter(model).setAccount(
        AccountState::signedIn(AuthUser{"bob", std::nullopt, std::nullopt, std::nullopt}));
    testing::ModelStateWriter(model).setLink(LinkState::of(Kind::notInstalled));
    stand.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // Lets a setup that was merely queued begin, so that the checks below would notice it.
    QCoreApplication::processEvents();
    EXPECT_EQ(model.automaticSetupFor(), std::nullopt);
    EXPECT_FALSE(model.setup().running);
    EXPECT_TRUE(stand.receivedRequestsUnder(QStringLiteral("/connector")).isEmpty());
}

TEST_F(Flows, ThisMacIsApprovedAgainWhenItIsLinkedAgainInTheSameRun) {
    AppModel& model = build();
    const AuthUser user = signInAtStandIn();
    testing::ModelStateWriter(model).setAccount(AccountState::signedIn(user));
    const QString configPath = QDir(home.path()).relativeFilePath(ConnectorPaths(home.path()).config());
    // The two rounds are two separate links with different codes. Remembering that this Mac has
    // been approved, without regard to the code, would make the second round fail.
    for (const QString& code : {QStringLiteral("042"), QStringLiteral("043")}) {
        MacDevice waiting = device();
        waiting.pendingApproval = true;
        waiting.approvalCode = code;
        stand.macs().account(user.id).macs.devices = {waiting};
        home.write(configPath,
                   QStringLiteral(R"({"version":1,"baseURL":"http://127.0.0.1",)"
                                  R"("credentials":{"deviceId":"mac-this"},"approval":{"code":"%1"}})")
                       .arg(code)
                       .toUtf8());
        // A refresh is enough: it reads the code from the file, finds the same one in the
        // service's list and approves without being asked.
        runTask(model.refresh());
        ASSERT_TRUE(model.notice().has_value()) << code.toStdString();
        EXPECT_EQ(model.notice()->text, LinkAndSnapshot::linkedNotice) << code.toStdString();
        // Cleared so that the notice in the second round has to come from the second approval.
        model.setNotice(std::nullopt);
    }
    EXPECT_EQ(stand.receivedRequestsUnder(QStringLiteral("/v1/mac/devices/")).size(), 2);
}

TEST_F(Flows, LaunchThenSignInByEmailCodeThenTheFirstSnapshot) {
    devservice::MacAccount account;
    account.macs.devices = {device()};
    account.macs.sessions = {session("s1", MacSessionState::ready)};
    // The user's id is not known before the sign-in, so the list is given as the default account
    // and not under an id as in other tests.
    stand.macs().setDefaultAccount(account);
    AppModel& model = build();
    runTask(model.start());
    EXPECT_EQ(model.account(), AccountState::signedOut());
    EXPECT_TRUE(model.needsOnboarding());

    runTask(model.accountFlows().sendEmailCode(QStringLiteral("grace@example.com")));
    runTask(model.accountFlows().verifyEmailCode(
        QStringLiteral("grace@example.com"), *stand.auth().lastCode(QStringLiteral("grace@example.com"))));
    ASSERT_TRUE(model.account().isSignedIn());
    EXPECT_EQ(model.user()->email, QStringLiteral("grace@example.com"));
    EXPECT_TRUE(model.snapshotLoaded());
    EXPECT_EQ(model.snapshot().sessions.size(), 1);
    EXPECT_EQ(model.snapshotError(), std::nullopt);
    // The service lists this Mac, but the temporary home has no connector, and the missing
    // connector is decisive for the link.
    EXPECT_EQ(model.link(), LinkState::of(Kind::notInstalled));
    const auto asked = stand.receivedRequests(QStringLiteral("/v1/mac/sessions"));
    ASSERT_FALSE(asked.isEmpty());
    // Shows that the first session request already carries the new sign-in and is not sent ahead
    // of it.
    EXPECT_TRUE(asked.first().header("Authorization").has_value());
}

} // namespace
} // namespace tolm::testing
