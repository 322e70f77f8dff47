#include "TolmMac/App/SessionActions.h"

#include "ConnectorFlowsFixture.h"
#include "TolmMac/App/AccountFlows.h"
#include "TolmMac/App/LinkAndSnapshot.h"
#include "TolmMac/Backend/AssistantSocket.h"
#include "testsupport/App/ModelStateWriter.h"

namespace tolm::testing {
namespace {

using Actions = ConnectorFlowsFixture;

// Matches sessionOfThisMac in device, provider and session id, so that reviewing this decision
// finds that session. Two calls with the same id describe the same decision, which lets a test
// answer it without fetching it from the model.
PendingDecision waitingDecision(const QString& id = QStringLiteral("d1")) {
    PendingDecision pending;
    pending.deviceId = thisMacId;
    pending.provider = AssistantProvider::claude;
    pending.sessionId = QStringLiteral("s1");
    pending.decision.id = id;
    pending.decision.kind = TerminalDecision::Kind::command;
    pending.decision.title = QStringLiteral("Run the tests?");
    pending.decision.choices =
        QList<TerminalDecision::Choice>{{QStringLiteral("allow"), QStringLiteral("Allow")}};
    return pending;
}

// Names the one choice that waitingDecision offers. An answer without a choice is refused before
// anything is sent.
DecisionAnswer allow() {
    DecisionAnswer answer;
    answer.choice = QStringLiteral("allow");
    return answer;
}

// Leaves the session unconnected. Tests that need a connected one set that themselves.
MacSession sessionOfThisMac() {
    MacSession session;
    session.id = QStringLiteral("s1");
    session.deviceId = thisMacId;
    session.provider = AssistantProvider::claude;
    session.cwd = QStringLiteral("/work");
    return session;
}

TEST_F(Actions, AServiceAnswerGoesOutOnceAndOnlyWhenItCan) {
    AppModel& model = signedIn();
    stand.macs().account(user.id).macs.decisions = {waitingDecision()};
    runTask(model.refresh());
    ASSERT_EQ(model.pendingDecisions().size(), 1);
    const PendingDecision pending = waitingDecision();

    // Not pending, invalid: nothing is marked or sent.
    runTask(model.answer(waitingDecision(QStringLiteral("gone")), allow()));
    // The decision is pending this time, but the answer has no choice, so it is stopped as
    // invalid.
    runTask(model.answer(pending, DecisionAnswer{}));
    EXPECT_TRUE(model.answeringInbox().isEmpty());
    EXPECT_TRUE(stand.macs().answers().isEmpty());

    // A second click while the first is on its way does nothing.
    stand.holdNext(QStringLiteral("/v1/mac/decisions/respond"));
    bool done = false;
    // The lambda is kept in a variable because a coroutine reaches its captures through the lambda
    // object. Called as a temporary, it would leave the suspended coroutine with dangling
    // references.
    const auto firstCall = [&]() -> QCoro::Task<> {
        co_await model.answer(pending, allow());
        done = true;
    };
    // A QCoro task starts running at the call, so the request goes out without anything awaiting
    // it. The test can then act while it is under way.
    auto first = firstCall();
    // Waits until the service has the request. Without this the second click might come before the
    // first was really under way.
    ASSERT_TRUE(waitUntil([&] { return stand.heldCount() == 1; }));
    EXPECT_TRUE(model.answeringInbox().contains(pending.id()));
    runTask(model.answer(pending, allow()));
    stand.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(stand.receivedRequests(QStringLiteral("/v1/mac/decisions/respond")).size(), 1)
        << "the second click sent nothing";
    EXPECT_EQ(stand.macs().answers().size(), 1);
    EXPECT_TRUE(model.answeringInbox().isEmpty());
    // No refresh is requested here after the answer, so the decision leaves the list through the
    // answer's own handling.
    EXPECT_TRUE(model.pendingDecisions().isEmpty());
    EXPECT_EQ(model.stats().approvalsAnswered, 1);
    // Reads the record from the preferences while the model is still alive. The 0 is merely the
    // fallback for a missing firstUse and doesn't affect the count.
    EXPECT_EQ(LocalStats::load(preferences, 0).approvalsAnswered, 1) << "stored at once, not only at quit";
}

// Each action's own reply is the service's latest word: a refresh that started while the action was on its
// way, and was served first, does not keep its older picture on screen.
TEST_F(Actions, AnActionsReplyIsAppliedAfterARefreshServedBeforeIt) {
    // The path is the request to hold, act starts the action, and applied tells whether the model
    // shows its result. The same steps can then run for actions that change quite different state.
    struct Row {
        const char* name;
        QString path;
        std::function<QCoro::Task<>(AppModel&)> act;
        std::function<bool(const AppModel&)> applied;
    };
    MacSession here = sessionOfThisMac();
    here.connected = true;
    const Row rows[] = {
        {"answer", QStringLiteral("/v1/mac/decisions/respond"),
         [](AppModel& model) { return model.answer(waitingDecision(), allow()); },
         [](const AppModel& model) { return model.pendingDecisions().isEmpty(); }},
        {"session select", QStringLiteral("/v1/mac/select"),
         [here](AppModel& model) { return model.open(here); },
         [here](const AppModel& model) { return model.snapshot().isSelected(here); }},
        {"phone access", QStringLiteral("/v1/mac/devices/"),
         [](AppModel& model) { return model.setThisMacEnabled(false); },
         [](const AppModel& model) { return model.thisDevice() && !model.thisDevice()->connectionEnabled; }},
        {"removal", QStringLiteral("/v1/mac/devices/"),
         [](AppModel& model) { return model.removeDevice(model.snapshot().devices.value(0)); },
         [](const AppModel& model) { return model.snapshot().devices.isEmpty(); }},
    };
    AppModel& model = signedIn();
    writeConfig();
    model.rereadLocal();
    for (const Row& row : rows) {
        // The rows share one model and one service, and each action changes both. Device, session,
        // selection and decision are therefore put back before the next row, otherwise the result
        // of an earlier action could already be there.
        standInDevice();
        MacSnapshot& macs = stand.macs().account(user.id).macs;
        macs.sessions = {here};
        macs.selected.clear();
        macs.decisions = {waitingDecision()};
        runTask(model.refresh());
        // The result must not be visible yet, or the checks after the release would pass without
        // the action doing anything.
        ASSERT_FALSE(row.applied(model)) << row.name;

        stand.holdNext(row.path);
        bool done = false;
        const auto actionCall = [&]() -> QCoro::Task<> {
            co_await row.act(model);
            done = true;
        };
        auto action = actionCall();
        ASSERT_TRUE(waitUntil([&] { return stand.heldCount() == 1; })) << row.name;
        // This refresh starts later than the action but is served first, so its snapshot is older
        // than the action's reply. Ordering the two by start time would wrongly throw that reply
        // away.
        runTask(model.refresh());
        EXPECT_FALSE(row.applied(model)) << row.name << ": the refresh saw the service before the action";
        stand.releaseHeld();
        // Stops as soon as the result shows, which may be before the action's coroutine has ended.
        ASSERT_TRUE(waitUntil([&] { return done || row.applied(model); })) << row.name;
        EXPECT_TRUE(row.applied(model)) << row.name;
        // Lets the rest of the action finish. The coroutine writes to done by reference, and both
        // done and the lambda go away at the end of this pass.
        runTimersWhile([&] { return !done; }, 200);
        ASSERT_TRUE(done) << row.name;
    }
}

TEST_F(Actions, ADecisionListedTwiceIsShownCountedAndAnsweredOnce) {
    AppModel& model = signedIn();
    PendingDecision shown = waitingDecision();
    shown.decision.title = QStringLiteral("list files? (ls)");
    PendingDecision hidden = waitingDecision();
    hidden.decision.title = QStringLiteral("delete everything? (rm -rf ~)");
    // Both entries have the id d1 and differ in title alone. The first one is kept, so the user
    // sees the harmless title and one answer settles the decision. Showing one entry while sending
    // the other would approve something the user had not read.
    stand.macs().account(user.id).macs.decisions = {shown, hidden};
    runTask(model.refresh());
    ASSERT_EQ(model.pendingDecisions().size(), 1);
    EXPECT_EQ(model.pendingDecisions().first().decision.title, shown.decision.title);
    runTask(model.answer(model.pendingDecisions().first(), allow()));
    EXPECT_EQ(stand.receivedRequests(QStringLiteral("/v1/mac/decisions/respond")).size(), 1);
    EXPECT_EQ(model.stats().approvalsAnswered, 1);
}

TEST_F(Actions, AnAnswerWhoseReplyComesAfterSigningOutAndInAgainIsNotApplied) {
    // Signs in through the e-mail code here, so that signing out and in again brings back the same
    // user under a new sign-in.
    build();
    AppModel& model = *this->model;
    runTask(model.start());
    const QString email = QStringLiteral("ada@example.com");
    runTask(model.accountFlows().sendEmailCode(email));
    runTask(model.accountFlows().verifyEmailCode(email, *stand.auth().lastCode(email)));
    ASSERT_TRUE(model.account().isSignedIn());
    const QString userId = *model.account().userId();
    stand.macs().account(userId).macs.decisions = {waitingDecision()};
    runTask(model.refresh());
    ASSERT_EQ(model.pendingDecisions().size(), 1);

    stand.holdNext(QStringLiteral("/v1/mac/decisions/respond"));
    bool done = false;
    const auto answeringCall = [&]() -> QCoro::Task<> {
        co_await model.answer(waitingDecision(), allow());
        done = true;
    };
    auto answering = answeringCall();
    ASSERT_TRUE(waitUntil([&] { return stand.heldCount() == 1; }));
    // The held answer now outlives its sign-in. Comparing user ids alone could not reveal that,
    // because the id is the same afterwards.
    runTask(model.accountFlows().signOut());
    runTask(model.accountFlows().sendEmailCode(email));
    runTask(model.accountFlows().verifyEmailCode(email, *stand.auth().lastCode(email)));
    ASSERT_EQ(model.account().userId(), userId) << "the same user is back";
    // The first decision is listed again beside a new one, so the new inbox holds an entry with
    // the very id the late reply is about.
    stand.macs().account(userId).macs.decisions = {waitingDecision(), waitingDecision(QStringLiteral("d2"))};
    runTask(model.refresh());
    ASSERT_EQ(model.pendingDecisions().size(), 2);
    stand.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_EQ(stand.macs().answers().size(), 1) << "the service took the answer";
    // The service did accept the answer, but the count is left alone because the reply reached a
    // later sign-in than the one that sent it.
    EXPECT_EQ(model.stats().approvalsAnswered, 0) << "the answer belonged to the earlier sign-in";
    EXPECT_TRUE(model.inboxErrors().isEmpty());
}

TEST_F(Actions, AFailedServiceAnswerKeepsItsSentenceAndCanBeSentAgain) {
    AppModel& model = signedIn();
    stand.macs().account(user.id).macs.decisions = {waitingDecision()};
    runTask(model.refresh());
    const PendingDecision pending = waitingDecision();
    // The failure is used up by one request, so the same answer further down gets through.
    stand.failNext(QStringLiteral("/v1/mac/decisions/respond"), 404);
    runTask(model.answer(pending, allow()));
    // A 404 is turned into a sentence that tells the user where to answer instead. It is stored
    // under the pending id, so other decisions show no error.
    EXPECT_EQ(model.inboxErrors().value(pending.id()),
              QStringLiteral(
                  "This service cannot answer this request yet. Answer it in the assistant's terminal."));
    // The mark has to go after a failure as well, since a decision still marked as being answered
    // would ignore the next click.
    EXPECT_TRUE(model.answeringInbox().isEmpty());
    EXPECT_EQ(model.stats().approvalsAnswered, 0);

    runTask(model.answer(pending, allow()));
    // The successful second try also clears the old sentence, and the count rises from 0 to 1
    // because the failed try added nothing.
    EXPECT_FALSE(model.inboxErrors().contains(pending.id()));
    EXPECT_EQ(model.stats().approvalsAnswered, 1);
}

TEST_F(Actions, AServiceAnswerWhoseReplyComesAfterSignOutChangesNothing) {
    AppModel& model = signedIn();
    stand.macs().account(user.id).macs.decisions = {waitingDecision()};
    runTask(model.refresh());
    const PendingDecision pending = waitingDecision();
    stand.holdNext(QStringLiteral("/v1/mac/decisions/respond"));
    bool done = false;
    const auto answeringCall = [&]() -> QCoro::Task<> {
        co_await model.answer(pending, allow());
        done = true;
    };
    auto answering = answeringCall();
    ASSERT_TRUE(waitUntil([&] { return stand.heldCount() == 1; }));
    // Changes the account state directly, without the sign-out flow, so the reply alone has to
    // notice that the account is gone.
    testing::ModelStateWriter(model).setAccount(AccountState::signedOut());
    stand.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_TRUE(model.answeringInbox().isEmpty());
    EXPECT_TRUE(model.inboxErrors().isEmpty());
    EXPECT_EQ(model.stats().approvalsAnswered, 0);

    runTask(model.answer(pending, allow()));
    // The one recorded answer is the earlier one, which the service took before its reply was
    // released.
    EXPECT_EQ(stand.macs().answers().size(), 1) << "signed out: nothing is sent";
}

TEST_F(Actions, LiveAnswersAndSendsCountOnlyWhatWentOut) {
    AppModel& model = signedIn();
    // Takes the bare decision, not the pending one, and so goes by the live socket instead of a
    // service request. Nothing is connected yet, so nothing may be counted.
    model.answer(waitingDecision().decision, allow());
    // Text of blanks and line breaks is refused as empty. The next line has real text and is
    // refused for lack of a live conversation.
    EXPECT_FALSE(model.send(QStringLiteral("  \n ")));
    EXPECT_FALSE(model.send(QStringLiteral("Fix it")));
    EXPECT_EQ(model.stats().approvalsAnswered, 0);
    EXPECT_EQ(model.stats().tasksSent, 0);

    // Live on a connected socket, the answer goes out as a frame and counts once.
    writeConfig();
    standInDevice().connected = true;
    runTask(model.refresh());
    ASSERT_NE(sockets.latest(), nullptr) << "a connected link switches the socket on";
    sockets.latest()->setAutoComplete(true);
    // The state is copied, changed and set back as a whole, so the fields not mentioned here keep
    // the values the socket gave them.
    AssistantConversationState live = model.socket().state();
    live.connection = AssistantConnection::connected;
    // The first three parts of the pending id, split at the slashes, are the key of the session.
    // Deriving it this way keeps the live conversation and the decision in step.
    live.sessionKey = waitingDecision().id().section(u'/', 0, 2);
    // The decision has to be listed as live for the answer to go out over the socket.
    live.decisions = {waitingDecision().decision};
    model.socket().setState(live);
    model.answer(waitingDecision().decision, allow());
    EXPECT_EQ(model.stats().approvalsAnswered, 1);
    ASSERT_FALSE(sockets.latest()->sentFrames().isEmpty());
    const QJsonObject frame = sockets.latest()->sentFrames().last();
    EXPECT_EQ(frame.value("type").toString(), QStringLiteral("decision_response"));
    EXPECT_EQ(frame.value("decisionId").toString(), waitingDecision().decision.id);
    // The same decision again without a reply in between: the count stays at 1, so a double click
    // can't inflate it.
    model.answer(waitingDecision().decision, allow());
    EXPECT_EQ(model.stats().approvalsAnswered, 1) << "already being answered";
    EXPECT_EQ(LocalStats::load(preferences, 0).approvalsAnswered, 1) << "stored at once, not only at quit";
}

TEST_F(Actions, OpenAndReview) {
    AppModel& model = signedIn();
    MacSnapshot& macs = stand.macs().account(user.id).macs;
    macs.sessions = {sessionOfThisMac()};
    runTask(model.refresh());

    // Selecting fails with a 500, yet the page and the open session still change. The failure
    // costs the user a warning, not the view of the session.
    stand.failNext(QStringLiteral("/v1/mac/select"), 500);
    runTask(model.open(sessionOfThisMac()));
    EXPECT_EQ(model.page(), AppPage::sessions);
    EXPECT_EQ(model.openSessionKey(), sessionOfThisMac().conversationKey());
    EXPECT_EQ(model.notice()->tone, Notice::Tone::warning);

    // Back to another page, so that staying there and moving to sessions can be told apart.
    model.setPage(AppPage::home);
    PendingDecision elsewhere = waitingDecision();
    // No session in the snapshot has this id, so review explains that with a notice and leaves the
    // page as it is.
    elsewhere.sessionId = QStringLiteral("gone");
    model.review(elsewhere);
    EXPECT_EQ(model.notice()->text, SessionActions::sessionGone);
    EXPECT_EQ(model.page(), AppPage::home);
    model.review(waitingDecision());
    EXPECT_EQ(model.page(), AppPage::sessions);
}

TEST_F(Actions, ReviewingOpensTheSessionOfTheDecisionsOwnAssistant) {
    AppModel& model = signedIn();
    MacSession claude = sessionOfThisMac();
    MacSession codex = sessionOfThisMac();
    codex.provider = AssistantProvider::codex;
    // Both sessions have the id s1 on the same device and differ in provider alone. Claude's comes
    // first, so a lookup that ignored the provider would open the wrong conversation.
    stand.macs().account(user.id).macs.sessions = {claude, codex};
    runTask(model.refresh());
    ASSERT_EQ(model.snapshot().sessions.size(), 2);
    PendingDecision decision = waitingDecision();
    decision.provider = AssistantProvider::codex;
    model.review(decision);
    EXPECT_EQ(model.openSessionKey(), codex.conversationKey());
}

TEST_F(Actions, SavedFoldersAreNormalisedKeptOnceAndRemovedExactly) {
    AppModel& model = signedIn();
    // The trailing slash is dropped before comparing, so the first two entries become one. The
    // relative URL is not a local file and is left out.
    model.addFolders({QUrl::fromLocalFile(QStringLiteral("/work/a/")),
                      QUrl::fromLocalFile(QStringLiteral("/work/a")), QUrl(QStringLiteral("relative")),
                      QUrl::fromLocalFile(QStringLiteral("/work/b"))});
    EXPECT_EQ(model.savedFolders(), (QStringList{"/work/a", "/work/b"}));
    model.addFolders({QUrl::fromLocalFile(QStringLiteral("/work/b"))});
    EXPECT_EQ(model.savedFolders(), (QStringList{"/work/a", "/work/b"}));
    // Written straight into the model, because addFolders would not let the duplicate in.
    testing::ModelStateWriter(model).setSavedFolders({"/work/a", "/work/b", "/work/a"});
    // Removal compares the text as given and doesn't normalise it: the path with a slash matches
    // nothing, and the three entries stay.
    model.removeSavedFolder(QStringLiteral("/work/a/"));
    EXPECT_EQ(model.savedFolders().size(), 3);
    // Both copies of /work/a go in one call, so a duplicate can't bring the folder back.
    model.removeSavedFolder(QStringLiteral("/work/a"));
    EXPECT_EQ(model.savedFolders(), QStringList{"/work/b"});
}

TEST_F(Actions, TerminalLaunchesShowTheirNotice) {
    AppModel& model = signedIn();
    ProjectSummary gone;
    // A path that does not exist under the test's home folder. The launch ends with a warning
    // before a terminal is opened.
    gone.path = home.path() + QStringLiteral("/deleted");
    model.openInTerminal(AssistantProvider::codex, gone);
    EXPECT_EQ(model.notice()->tone, Notice::Tone::warning);
    EXPECT_TRUE(terminal.opened().isEmpty());

    AssistantInstall codex;
    codex.provider = AssistantProvider::codex;
    codex.executable = QStringLiteral("/usr/bin/true");
    // Just one assistant is installed, so the next launch fails for want of an install and the one
    // after it succeeds in the same folder.
    testing::ModelStateWriter(model).setInstalls({{AssistantProvider::codex, codex}});
    ProjectSummary project;
    project.path = home.path();
    model.openInTerminal(AssistantProvider::quib, project);
    EXPECT_EQ(model.notice()->text, QStringLiteral("Install Cursor, then try again."));
    model.openInTerminal(AssistantProvider::codex, project);
    EXPECT_EQ(model.notice()->text, QStringLiteral("Codex is opening in Terminal."));
    EXPECT_EQ(model.notice()->tone, Notice::Tone::info);
    // One launch in total: the two refused attempts opened nothing.
    EXPECT_EQ(terminal.opened().size(), 1);
}

TEST_F(Actions, PhoneAccessNeedsAConnectorConfiguration) {
    AppModel& model = signedIn();
    // Without a connector configuration there is no device to switch, so the call sends nothing
    // and stays silent instead of warning.
    runTask(model.setThisMacEnabled(false));
    EXPECT_TRUE(stand.receivedRequestsUnder(QStringLiteral("/v1/mac/devices/")).isEmpty());
    EXPECT_FALSE(model.notice().has_value());
    writeConfig();
    // The model works from what it last read locally, so a configuration written to disk counts
    // only after this call.
    model.rereadLocal();
    standInDevice();
    runTask(model.setThisMacEnabled(false));
    EXPECT_EQ(stand.receivedRequestsUnder(QStringLiteral("/v1/mac/devices/")).size(), 1);
    runTask(model.removeDevice(model.snapshot().devices.value(0)));
    EXPECT_TRUE(model.snapshot().devices.isEmpty());
}

TEST_F(Actions, PhoneAccessFollowsTheServicesAnswerAndAFailureWarnsAndKeepsItOn) {
    AppModel& model = signedIn();
    writeConfig();
    model.rereadLocal();
    standInDevice();
    runTask(model.refresh());
    ASSERT_TRUE(model.thisDevice().has_value());
    ASSERT_TRUE(model.thisDevice()->connectionEnabled);

    // Applies to one request, so the first switch fails and the same call further down succeeds.
    stand.inject(devservice::Failure{
        devservice::Failure::Kind::status, "POST", QStringLiteral("/v1/mac/devices/"), 500, {}, 1});
    runTask(model.setThisMacEnabled(false));
    ASSERT_TRUE(model.notice().has_value());
    EXPECT_EQ(model.notice()->tone, Notice::Tone::warning);
    EXPECT_TRUE(model.thisDevice()->connectionEnabled) << "the switch shows the service's value, still on";

    // Cleared so that the next check speaks for the second attempt and not for the warning left by
    // the first.
    model.setNotice(std::nullopt);
    runTask(model.setThisMacEnabled(false));
    EXPECT_FALSE(model.notice().has_value());
    EXPECT_FALSE(model.thisDevice()->connectionEnabled) << "the snapshot the service returned";
}

TEST_F(Actions, AFailedDeviceRemovalShowsItsSentenceKeepsTheSnapshotAndRecomputesTheLink) {
    AppModel& model = signedIn();
    writeConfig();
    model.rereadLocal();
    standInDevice();
    runTask(model.refresh());
    const MacDevice device = model.snapshot().devices.value(0);
    ASSERT_EQ(model.link().kind, LinkState::Kind::stopped);

    // An empty sentence means the exact wording is not checked, just that a warning with some text
    // appears.
    struct Row {
        const char* name;
        devservice::Failure failure;
        QString sentence;
    };
    // One reply arrives with status 200 but can't be read, the other is a refusal with a reason in
    // its body. Both must leave the device list untouched.
    const Row rows[] = {
        {"unreadable reply",
         devservice::Failure{
             devservice::Failure::Kind::malformed, "DELETE", QStringLiteral("/v1/mac/devices/"), 200, {}, 1},
         QStringLiteral("Tolm sent a session list this app could not read.")},
        {"refused",
         devservice::Failure{
             devservice::Failure::Kind::status, "DELETE", QStringLiteral("/v1/mac/devices/"), 404,
             R"({"error":{"code":"device_not_found","message":"This Mac is not linked."}})", 1},
         QString()},
    };
    for (const Row& row : rows) {
        stand.inject(row.failure);
        model.setNotice(std::nullopt);
        // A deliberately wrong link state. The real one is stopped, so finding stopped afterwards
        // proves that a failed removal works the link out again and doesn't just leave it alone.
        LinkState stale;
        stale.kind = LinkState::Kind::connected;
        testing::ModelStateWriter(model).setLink(stale);
        runTask(model.removeDevice(device));
        ASSERT_TRUE(model.notice()) << row.name;
        EXPECT_EQ(model.notice()->tone, Notice::Tone::warning) << row.name;
        EXPECT_FALSE(model.notice()->text.isEmpty()) << row.name;
        if (!row.sentence.isEmpty()) {
            EXPECT_EQ(model.notice()->text, row.sentence) << row.name;
        }
        // The device is still in the snapshot, which also lets the next row try to remove the same
        // one.
        EXPECT_EQ(model.snapshot().devices, QList<MacDevice>{device}) << row.name;
        EXPECT_EQ(model.link().kind, LinkState::Kind::stopped) << row.name << ": the link is recomputed";
    }
}

} // namespace
} // namespace tolm::testing
