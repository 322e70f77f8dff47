/*
 * These tests run the helper daemon as a real process and check what it does when a hold ends or a
 * caller is refused. Each test prepares files in the fixture's folder, starts the daemon, talks to
 * it through a client and then compares the replies with the tool state, the journal and the log.
 * Arrangements that stand for an earlier run have to be in place before start(), because the
 * daemon acts on the journal while starting. The parameterized suites share one body per rule and
 * put the varying conditions in row structs.
 */
#include "HelperDaemonFixture.h"

#include <csignal>
#include <functional>

namespace {

using namespace tolm;
using tolm::testing::Client;
using tolm::testing::HelperDaemon;
using tolm::testing::holdRequest;
using tolm::testing::statusOf;
using tolm::testing::waitUntil;

constexpr int realTimeLimit = Client::realTimeLimit;
// At 100 ms a tick, one wait of realTimeLimit (20000 ms) leaves room for about 200 ticks, so an
// ending that no client call triggers still shows up in time.
const QStringList shortTick{QStringLiteral("--test-tick-interval-ms"), QStringLiteral("100")};

// How a hold ends while the daemon runs, with the lid closed.
enum class Ending { release, lease, battery };

// Pairs one way of ending a hold with one lid action. In the table asksForSleep follows the lid
// action alone: the three "suspend" rows expect a request for sleep and the three "ignore" rows
// expect none. GoogleTest finds PrintTo by argument lookup and prints the row's name in failures.
struct LidClosedEndRow {
    const char* name;
    Ending ending;
    const char* lidAction;
    bool asksForSleep;
    friend void PrintTo(const LidClosedEndRow& row, std::ostream* out) { *out << row.name; }
};

class HelperDaemonLidClosedEnd : public HelperDaemon,
                                 public ::testing::WithParamInterface<LidClosedEndRow> {};

TEST_P(HelperDaemonLidClosedEnd, AsksForSleepOnlyWhereTheSystemWouldSuspend) {
    const LidClosedEndRow& row = GetParam();
    // The lease row makes no hold call. Its hold comes from a journal written before start(),
    // which the daemon resumes, and the 2000 leaves time to close the lid before the lease runs
    // out.
    if (row.ending == Ending::lease) {
        journalLeaseEndingIn(2000);
    }
    start(shortTick + QStringList{QStringLiteral("--lid-action"), QString::fromLatin1(row.lidAction)});
    closeLid();
    Client owner(socketPath());
    if (row.ending == Ending::release) {
        // holdOnce() returns the id, and the release then goes through the separate owner
        // connection. That works because a hold belongs to the user and not to the connection that
        // asked for it.
        const QUuid id = holdOnce();
        EXPECT_EQ(owner.call(HelperCall::release, AwakeJSON::uuidText(id))->message, std::nullopt);
    } else if (row.ending == Ending::battery) {
        holdOnce();
        // The power readings change only after the hold is in place, so they end a running hold
        // and do not influence whether it is granted.
        folder.write(QStringLiteral("sys/power_supply/AC/online"), "0\n");
        folder.write(QStringLiteral("sys/power_supply/BAT0/capacity"), "10\n");
    }
    // Each poll asks for the status again. In the release rows the hold has already ended, so the
    // first poll can succeed; the lease and battery rows wait for the daemon to notice by itself.
    ASSERT_TRUE(waitUntil([&] { return !statusOf(owner.call(HelperCall::status)).active; }, realTimeLimit));
    EXPECT_EQ(sleepState(), "0");
    EXPECT_EQ(askedForSleep(), row.asksForSleep);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HelperDaemonLidClosedEnd,
    ::testing::Values(LidClosedEndRow{"releaseSuspend", Ending::release, "suspend", true},
                      LidClosedEndRow{"releaseIgnore", Ending::release, "ignore", false},
                      LidClosedEndRow{"leaseSuspend", Ending::lease, "suspend", true},
                      LidClosedEndRow{"leaseIgnore", Ending::lease, "ignore", false},
                      LidClosedEndRow{"batterySuspend", Ending::battery, "suspend", true},
                      LidClosedEndRow{"batteryIgnore", Ending::battery, "ignore", false}),
    [](const auto& info) { return std::string(info.param.name); });

// arrange runs before the daemon starts and receives the fixture, so a row can write a journal, a
// boot id or a tool state. With stopSignal set the row arranges nothing and the hold is made and
// ended while the daemon runs.
struct QuietRestorationRow {
    const char* name;
    std::function<void(HelperDaemon&)> arrange;
    bool stopSignal;
    friend void PrintTo(const QuietRestorationRow& row, std::ostream* out) { *out << row.name; }
};

class HelperDaemonQuietRestoration : public HelperDaemon,
                                     public ::testing::WithParamInterface<QuietRestorationRow> {};

// At start-up the system deals with a lid closed at boot; a stop signal is a restart or a shutdown.
TEST_P(HelperDaemonQuietRestoration, RestoresSleepWithoutAskingForIt) {
    // A closed lid together with "suspend" is the combination that does lead to a request for
    // sleep when a hold ends in the suite above. Its absence here therefore comes from how the
    // hold ended and not from the settings.
    closeLid();
    GetParam().arrange(*this);
    start({QStringLiteral("--lid-action"), QStringLiteral("suspend")});
    if (GetParam().stopSignal) {
        holdOnce();
        daemon->terminate();
        EXPECT_EQ(finished(), 0);
    }
    // For the rows without a stop signal these checks follow start() directly, with no wait, so
    // they rely on the restoration being done by the time start() returns.
    EXPECT_EQ(sleepState(), "0");
    EXPECT_FALSE(journalExists());
    EXPECT_FALSE(askedForSleep());
}

INSTANTIATE_TEST_SUITE_P(
    Table, HelperDaemonQuietRestoration,
    ::testing::Values(QuietRestorationRow{"holdOfAnEarlierBoot",
                                          [](HelperDaemon& test) {
                                              // The lease still has 200'000 to run, so the changed
                                              // boot id is the only reason left for the daemon to
                                              // give up the hold.
                                              test.journalLeaseEndingIn(200'000);
                                              test.folder.write(QStringLiteral("boot_id"), "boot-b\n");
                                          },
                                          false},
                      QuietRestorationRow{"leaseOverAtStart",
                                          [](HelperDaemon& test) { test.journalLeaseEndingIn(-1000); },
                                          false},
                      QuietRestorationRow{"unreadableJournal",
                                          [](HelperDaemon& test) {
                                              // The tool begins at 1, the state a hold leaves
                                              // behind, so reading 0 afterwards shows that the
                                              // daemon really turned sleep back on. The journal
                                              // text stops in the middle of an object and cannot
                                              // be parsed.
                                              test.folder.write(QStringLiteral("tool/state"), "1\n");
                                              test.folder.write(QStringLiteral("state/awake-hold.json"),
                                                                "{\"holdId\":");
                                          },
                                          false},
                      QuietRestorationRow{"stopSignal", [](HelperDaemon&) {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

class HelperDaemonStopSignal : public HelperDaemon, public ::testing::WithParamInterface<int> {};

// By default each of these signals ends a process without a normal exit. An exit code of 0 with
// sleep restored and the journal gone shows that the daemon caught the signal and cleaned up
// first.
TEST_P(HelperDaemonStopSignal, RestoresSleepAndExitsZero) {
    start();
    holdOnce();
    ::kill(static_cast<pid_t>(daemon->processId()), GetParam());
    EXPECT_EQ(finished(), 0);
    EXPECT_EQ(sleepState(), "0");
    EXPECT_FALSE(journalExists());
}

// sigabbrev_np leaves out the "SIG" prefix, so the case for SIGTERM is named TERM.
INSTANTIATE_TEST_SUITE_P(Table, HelperDaemonStopSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP, SIGUSR1),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// The tests run as root, so a second user is at hand; elsewhere these cases cannot start a client as one.
#define REQUIRE_ROOT()                                                                                       \
    if (::geteuid() != 0) {                                                                                  \
        GTEST_SKIP() << "needs root to run a client as a second user";                                       \
    }

TEST_F(HelperDaemon, AUserTheAuthorityRefusesGetsASentenceAndNoHoldId) {
    // The macro has to stand in the test body itself, because GTEST_SKIP returns from the function
    // it is used in.
    REQUIRE_ROOT();
    start();
    const QUuid id = holdOnce();
    const auto replies =
        clientCalls({QStringLiteral("hold=") + holdRequest(QUuid::createUuid()),
                     QStringLiteral("release=") + AwakeJSON::uuidText(id), QStringLiteral("status")},
                    nobody);
    ASSERT_EQ(replies.size(), 3);
    // Replies 0 and 1 answer the hold and the release. Both carry the refusal and a status that
    // admits a hold is active but leaves out its id, so the refused user does not learn which id
    // would release it.
    for (int index : {0, 1}) {
        ASSERT_TRUE(replies[index]) << index;
        EXPECT_EQ(replies[index]->message,
                  "Only the person using this Mac can keep it awake with the lid closed.");
        const auto status = statusOf(replies[index]);
        EXPECT_TRUE(status.active);
        EXPECT_EQ(status.holdId, std::nullopt);
    }
    EXPECT_EQ(statusOf(replies[2]).holdId, std::nullopt);
    Client owner(socketPath());
    // The owner asks the same daemon and does get the id, so leaving it out depends on the caller.
    EXPECT_EQ(statusOf(owner.call(HelperCall::status)).holdId, id);
    EXPECT_EQ(sleepState(), "1");
    EXPECT_TRUE(waitUntil([this] { return log.contains("may not hold"); })) << log.constData();
}

TEST_F(HelperDaemon, HoldsBelongToTheUserWhoseClientAsked) {
    REQUIRE_ROOT();
    start({QStringLiteral("--allow-uid"), QString::number(nobody)});
    const QUuid id = QUuid::createUuid();
    auto replies = clientCalls({QStringLiteral("hold=") + holdRequest(id)}, nobody);
    ASSERT_EQ(replies.size(), 1);
    ASSERT_TRUE(replies[0]);
    EXPECT_EQ(replies[0]->message, std::nullopt);
    EXPECT_EQ(statusOf(replies[0]).holdId, id);

    Client root(socketPath());
    EXPECT_EQ(statusOf(root.call(HelperCall::status)).holdId, std::nullopt);
    // Root passes the correct id and is still refused: knowing the id is not enough, the caller's
    // user must match the one that made the hold.
    EXPECT_EQ(root.call(HelperCall::release, AwakeJSON::uuidText(id))->message, "Another hold is active.");
    EXPECT_EQ(sleepState(), "1");

    replies = clientCalls({QStringLiteral("release=") + AwakeJSON::uuidText(id)}, nobody);
    ASSERT_EQ(replies.size(), 1);
    ASSERT_TRUE(replies[0]);
    EXPECT_EQ(replies[0]->message, std::nullopt);
    EXPECT_EQ(sleepState(), "0");
}

struct ReplacedClientRow {
    const char* name;
    bool replaceWithAnotherProgram; // else deleted
    friend void PrintTo(const ReplacedClientRow& row, std::ostream* out) { *out << row.name; }
};

class HelperDaemonReplacedClient : public HelperDaemon,
                                   public ::testing::WithParamInterface<ReplacedClientRow> {};

// The client process starts from the allowed copy and waits, then its file is removed or exchanged
// before it makes its call. The order matters: the process must already run from the old file when
// the path changes, and "go" is sent only afterwards.
TEST_P(HelperDaemonReplacedClient, IsRefused) {
    const QString copy = path(QStringLiteral("bin/client"));
    QDir().mkpath(path(QStringLiteral("bin")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TOLM_HELPER_TEST_CLIENT), copy));
    ::chmod(copy.toLocal8Bit().constData(), 0755);
    start({}, QStringList{copy});
    auto client = startClient(
        {QStringLiteral("calls"), socketPath(), QStringLiteral("--wait"), QStringLiteral("status")},
        std::nullopt, copy);
    // Removal comes first in both rows, since QFile::copy does not overwrite an existing file.
    ASSERT_TRUE(QFile::remove(copy));
    if (GetParam().replaceWithAnotherProgram) {
        // The path in the allowed list now exists again but holds another program, so comparing
        // paths alone would let the running client through.
        ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/true"), copy));
    }
    client->write("go\n");
    ASSERT_TRUE(client->waitForFinished(realTimeLimit));
    // One call was made, so the list has a single entry, and it is absent because no answer came.
    EXPECT_EQ(repliesOf(client->readAllStandardOutput()), (QList<std::optional<HelperReply>>{std::nullopt}));
    EXPECT_TRUE(waitUntil([this] { return log.contains("is not an allowed client"); })) << log.constData();
}

INSTANTIATE_TEST_SUITE_P(Table, HelperDaemonReplacedClient,
                         ::testing::Values(ReplacedClientRow{"deleted", false},
                                           ReplacedClientRow{"replaced", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HelperDaemon, ItsSocketTakesAnyLocalCallerAndOnlyAStaleSocketIsReplaced) {
    {
        Client stale(socketPath()); // nothing there yet
        EXPECT_FALSE(stale.connected());
    }
    // An ordinary file sits where the socket should go. The daemon must give up with a non-zero
    // code and leave the file's content untouched.
    folder.write(QStringLiteral("helper.sock"), "not a socket");
    daemon = std::make_unique<QProcess>();
    daemon->start(QStringLiteral(TOLM_AWAKE_HELPER),
                  {QStringLiteral("--socket"), socketPath(), QStringLiteral("--state-dir"),
                   path(QStringLiteral("state")), QStringLiteral("--sleep-tool"),
                   path(QStringLiteral("tool/pmset")), QStringLiteral("--allow-uid"), QStringLiteral("0"),
                   QStringLiteral("--lid-action"), QStringLiteral("ignore")});
    // This daemon is expected to end by itself, so the test waits for its exit and not for a
    // working socket.
    ASSERT_TRUE(daemon->waitForFinished(realTimeLimit));
    EXPECT_NE(daemon->exitCode(), 0);
    EXPECT_EQ(folder.read(QStringLiteral("helper.sock")), "not a socket");

    QFile::remove(socketPath());
    start();
    struct stat info {};
    ASSERT_EQ(::lstat(socketPath().toLocal8Bit().constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // The mask 07777 drops the file type bits and keeps the permissions. Connecting to a Unix
    // socket needs write permission on it, so 0666 lets every local user reach the daemon, which
    // then judges each caller.
    EXPECT_EQ(info.st_mode & 07777, 0666u);
    killDaemon(); // leaves its socket behind, as a crash does
    // Binding to a path that already exists fails, so this start succeeds only if the daemon
    // removes the dead socket first.
    start();
    Client client(socketPath());
    EXPECT_FALSE(statusOf(client.call(HelperCall::status)).active);
}

TEST_F(HelperDaemon, DropsAClientThatNeverReadsItsReplies) {
    start();
    Client greedy(socketPath());
    bool dropped = false;
    // Nothing reads the replies, so they pile up until the daemon closes the connection and
    // request() returns false. The bound of 200'000 ends the loop if requests keep being accepted.
    for (int sent = 0; sent < 200'000 && !dropped; ++sent) {
        dropped = !greedy.request(HelperCall::helperInfo);
    }
    EXPECT_TRUE(dropped);
    EXPECT_TRUE(waitUntil([this] {
        return log.contains("dropping a client that does not read its replies");
    })) << log.constData();
    // A fresh client still gets its answer, so the unread replies of one client have not stalled
    // the daemon for others.
    Client next(socketPath());
    EXPECT_FALSE(statusOf(next.call(HelperCall::status)).active);
}

} // namespace
