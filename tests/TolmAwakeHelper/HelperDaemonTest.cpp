/*
 * These tests drive the daemon process through its normal life: holding and releasing, recovering
 * after a crash or reboot, stopping on a signal and leaving when idle. Requests go over the socket
 * as length-prefixed JSON frames, and the results are checked both in the replies and in what the
 * daemon leaves behind, namely the tool's state and the journal. Small marker files in the tool
 * folder make the sleep tool fail, hang or print too much. One test case, HelperDaemonClient, is
 * no check in itself but the client process that another test starts and kills.
 */
#include "HelperDaemonFixture.h"
#include "TolmAwakeShared/AwakeHelperStatus.h"
#include "TolmAwakeShared/AwakeHold.h"
#include "TolmAwakeShared/AwakeHoldRequest.h"
#include "TolmAwakeShared/AwakeJSON.h"
#include "TolmAwakeShared/HelperFrame.h"
#include "TolmAwakeShared/HelperMessage.h"
#include "testsupport/RunTask.h"
#include "testsupport/TemporaryFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>

#include <cerrno>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace tolm;
using tolm::testing::TemporaryFolder;
using tolm::testing::waitUntil;

using tolm::testing::Client;
using tolm::testing::HelperDaemon;
using tolm::testing::holdRequest;
using tolm::testing::statusOf;
constexpr int realTimeLimit = Client::realTimeLimit;

TEST_F(HelperDaemon, HoldsReportsAndReleases) {
    start();
    Client client(socketPath());
    ASSERT_TRUE(client.connected());

    const auto info = client.call(HelperCall::helperInfo);
    ASSERT_TRUE(info && info->data);
    EXPECT_EQ(*info->data, R"({"helperVersion":"1.0.0","protocolVersion":1})");
    EXPECT_EQ(info->message, std::nullopt);

    auto status = statusOf(client.call(HelperCall::status));
    EXPECT_FALSE(status.active);
    // sleepDisabled is optional, so comparing with false also rules out the absent value that
    // stands for a setting that could not be read.
    EXPECT_EQ(status.sleepDisabled, false);

    const QUuid id = QUuid::createUuid();
    const auto held = client.call(HelperCall::hold, holdRequest(id));
    ASSERT_TRUE(held);
    EXPECT_EQ(held->message, std::nullopt);
    // Hold and release replies carry the new status themselves, so no separate status call is
    // needed to see the effect.
    status = statusOf(held);
    EXPECT_TRUE(status.active);
    EXPECT_EQ(status.holdId, id);
    EXPECT_EQ(status.sleepDisabled, true);
    EXPECT_EQ(sleepState(), "1");
    EXPECT_TRUE(journalExists());

    const auto released = client.call(HelperCall::release, AwakeJSON::uuidText(id));
    ASSERT_TRUE(released);
    EXPECT_EQ(released->message, std::nullopt);
    status = statusOf(released);
    EXPECT_FALSE(status.active);
    EXPECT_EQ(status.lastEnd->reason, AwakeEndReason::released);
    EXPECT_EQ(sleepState(), "0");
    EXPECT_FALSE(journalExists());
}

// All three frames go out in one write before any reply is read. The ids 10, 20 and 30 are set by
// hand, so they differ from the client's own counter, and the replies must come back with the same
// ids in the same order.
TEST_F(HelperDaemon, AnswersSeveralCallsInFlightInOrder) {
    start();
    Client client(socketPath());
    QByteArray batch;
    for (qint64 id = 1; id <= 3; ++id) {
        batch +=
            HelperFrame::encode(AwakeJSON::encode(HelperRequest{id * 10, HelperCall::status, std::nullopt}));
    }
    client.sendRaw(batch);
    for (qint64 id = 1; id <= 3; ++id) {
        const auto reply = client.receive();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->id, id * 10);
    }
}

// A client process makes a hold and is killed, and the hold must outlive it. Another connection of
// the same user then releases it, after which the daemon has no clients and no hold and should
// exit by itself. The short idle settings, a check every 100 ms and a timeout of 500 ms, let that
// happen within the test.
TEST_F(HelperDaemon, KeepsTheHoldOfAKilledClientUntilItIsReleased) {
    start({QStringLiteral("--test-idle-check-ms"), QStringLiteral("100"),
           QStringLiteral("--test-idle-timeout-ms"), QStringLiteral("500")});
    // Keeps the daemon from going idle while the client process starts, however slowly it does.
    auto keeper = std::make_unique<Client>(socketPath());
    ASSERT_TRUE(keeper->connected());
    QProcess client;
    // The test program starts itself again with a filter that selects only the client case. The
    // environment variable tells that case which socket to use and keeps it from being skipped.
    client.setProgram(QCoreApplication::applicationFilePath());
    client.setArguments({QStringLiteral("--gtest_filter=HelperDaemonClient.HoldsAndWaits")});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TOLM_TEST_HELPER_SOCKET"), socketPath());
    client.setProcessEnvironment(environment);
    QByteArray output;
    QObject::connect(&client, &QProcess::readyReadStandardOutput,
                     [&] { output += client.readAllStandardOutput(); });
    client.start();
    ASSERT_TRUE(waitUntil([&] { return output.contains("holding "); }, realTimeLimit)) << output.constData();
    // "holding " is 8 characters long and a UUID in text form without braces has 36, so this cuts
    // out exactly the id.
    const QString id = QString::fromLatin1(output.mid(output.indexOf("holding ") + 8, 36));
    // kill() sends SIGKILL, which cannot be caught, so the client has no chance to release its
    // hold.
    client.kill();
    client.waitForFinished(realTimeLimit);
    // While this connection is open the daemon does not count as idle, so it has to close before
    // the exit expected at the end. The owner below closes its own at the end of its block for the
    // same reason.
    keeper.reset();

    // The lease still covers the hold; only its owner's release (or the lease) ends it.
    EXPECT_EQ(sleepState(), "1");
    {
        Client owner(socketPath());
        const auto status = statusOf(owner.call(HelperCall::status));
        EXPECT_TRUE(status.active);
        EXPECT_EQ(status.holdId, AwakeJSON::parseUuid(id));
        EXPECT_EQ(owner.call(HelperCall::release, id)->message, std::nullopt);
    }
    EXPECT_EQ(sleepState(), "0");
    // With the killed client's connection uncounted, the daemon goes idle and leaves.
    EXPECT_EQ(finished(), 0);
    EXPECT_TRUE(log.contains("idle, exiting"));
}

// In an ordinary run the variable is unset and the case is skipped. When started by the test above
// it makes a hold, reports the id and sleeps until it is killed.
TEST(HelperDaemonClient, HoldsAndWaits) {
    const QByteArray socket = qgetenv("TOLM_TEST_HELPER_SOCKET");
    if (socket.isEmpty()) {
        GTEST_SKIP() << "run by the daemon tests as a client process";
    }
    Client client(QString::fromLocal8Bit(socket));
    const QUuid id = QUuid::createUuid();
    const auto reply = client.call(HelperCall::hold, holdRequest(id));
    ASSERT_TRUE(reply && !reply->message);
    std::printf("holding %s\n", qPrintable(AwakeJSON::uuidText(id)));
    // Output to a pipe is buffered, and pause() does not return by itself, so without the flush
    // the parent would never see the id.
    std::fflush(stdout);
    ::pause();
}

TEST_F(HelperDaemon, ResumesAfterACrashInTheSameBootAndRestoresAfterARestart) {
    start();
    const QUuid id = holdOnce();
    // The killed daemon cannot clean up, so sleep stays disabled and the journal remains. Those
    // two are what the next start works from.
    killDaemon();
    EXPECT_EQ(sleepState(), "1");
    EXPECT_TRUE(journalExists());

    start();
    {
        Client client(socketPath());
        const auto status = statusOf(client.call(HelperCall::status));
        EXPECT_TRUE(status.active);
        EXPECT_EQ(status.holdId, id);
    }
    EXPECT_TRUE(log.contains("resumed hold after a helper restart"));
    killDaemon();

    // A different boot id makes the same journal count as left over from before a restart: the
    // hold is dropped and sleep restored, where the previous start resumed it.
    folder.write(QStringLiteral("boot_id"), "boot-b\n");
    start();
    EXPECT_EQ(sleepState(), "0");
    EXPECT_FALSE(journalExists());
    Client client(socketPath());
    const auto status = statusOf(client.call(HelperCall::status));
    EXPECT_FALSE(status.active);
    EXPECT_EQ(status.lastEnd->reason, AwakeEndReason::restartRecovery);
}

TEST_F(HelperDaemon, TurnsSleepBackOnAfterAnUnreadableJournal) {
    // Starting from 1 makes the later 0 meaningful. With the journal unreadable, the daemon cannot
    // tell whose hold it was and restores sleep regardless.
    folder.write(QStringLiteral("tool/state"), "1\n");
    folder.write(QStringLiteral("state/awake-hold.json"), "{\"holdId\":");
    start();
    EXPECT_EQ(sleepState(), "0");
    EXPECT_FALSE(journalExists());
    Client client(socketPath());
    EXPECT_EQ(statusOf(client.call(HelperCall::status)).lastEnd->reason, AwakeEndReason::failed);
}

// The first round stops a daemon without a hold, the second one with a hold. Both must exit with
// 0, and the second must also undo its hold.
TEST_F(HelperDaemon, StopSignalRestoresSleepAndExitsZero) {
    start();
    daemon->terminate();
    EXPECT_EQ(finished(), 0);

    start();
    holdOnce();
    daemon->terminate();
    EXPECT_EQ(finished(), 0);
    EXPECT_EQ(sleepState(), "0");
    EXPECT_FALSE(journalExists());
}

TEST_F(HelperDaemon, StopSignalWithAFailingRestorationExitsOneAndKeepsTheJournal) {
    start();
    holdOnce();
    // The marker is written after the hold because taking a hold needs the tool as well. Its
    // content does not matter, so the file is empty.
    folder.write(QStringLiteral("tool/fail"), "");
    daemon->terminate();
    EXPECT_EQ(finished(), 1);
    EXPECT_EQ(sleepState(), "1");
    ASSERT_TRUE(journalExists());
    const auto hold = AwakeJSON::decode<AwakeHold>(folder.read(QStringLiteral("state/awake-hold.json")));
    // The journal stays because sleep is still disabled, and it now records why the hold ended, so
    // the pending restoration is not lost with the process.
    EXPECT_EQ(hold.restoreReason, AwakeEndReason::released);
}

// allowed is the list of client programs given to start(), and logged is the reason expected in
// the log. The client sees the same closed connection in both rows, so only the log tells them
// apart.
struct RefusalRow {
    const char* name;
    QStringList allowed;
    const char* logged;
    friend void PrintTo(const RefusalRow& row, std::ostream* out) { *out << row.name; }
};

class HelperDaemonRefusal : public HelperDaemon, public ::testing::WithParamInterface<RefusalRow> {};

TEST_P(HelperDaemonRefusal, ClosesTheConnectionWithoutAnAnswer) {
    start({}, GetParam().allowed);
    Client client(socketPath());
    client.sendRaw(
        HelperFrame::encode(AwakeJSON::encode(HelperRequest{1, HelperCall::status, std::nullopt})));
    EXPECT_TRUE(client.closedByPeer());
    EXPECT_TRUE(waitUntil([this] { return log.contains(GetParam().logged); }, realTimeLimit))
        << log.constData();
}

INSTANTIATE_TEST_SUITE_P(
    Table, HelperDaemonRefusal,
    ::testing::Values(RefusalRow{"otherProgram", {QStringLiteral("/bin/true")}, "is not an allowed client"},
                      RefusalRow{"noAllowedClient", {}, "no allowed client is configured"}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadFrameRow {
    const char* name;
    QByteArray bytes;
    friend void PrintTo(const BadFrameRow& row, std::ostream* out) { *out << row.name; }
};

class HelperDaemonBadFrame : public HelperDaemon, public ::testing::WithParamInterface<BadFrameRow> {};

// A frame that breaks the protocol costs the sender its connection, but a new client must be
// served as usual.
TEST_P(HelperDaemonBadFrame, ClosesThatConnectionAndServesTheNext) {
    start();
    {
        Client client(socketPath());
        client.sendRaw(GetParam().bytes);
        EXPECT_TRUE(client.closedByPeer());
    }
    Client next(socketPath());
    EXPECT_FALSE(statusOf(next.call(HelperCall::status)).active);
}

// Builds only the 4-byte big-endian length, so a row can announce a length that its payload does
// not match. For 65537 the bytes are 00 01 00 01.
QByteArray frameHeader(quint32 length) {
    QByteArray header(4, Qt::Uninitialized);
    qToBigEndian(length, header.data());
    return header;
}

// The oversized row announces 65537 bytes, one more than 64 KiB, but sends just 100. The payload
// never completes, so the daemon must refuse on the header alone.
INSTANTIATE_TEST_SUITE_P(
    Table, HelperDaemonBadFrame,
    ::testing::Values(BadFrameRow{"oversized", frameHeader(65537) + QByteArray(100, 'x')},
                      BadFrameRow{"empty", frameHeader(0)},
                      BadFrameRow{"notJson", HelperFrame::encode("{\"id\":1,")},
                      BadFrameRow{"notAnObject", HelperFrame::encode("[1,2]")},
                      BadFrameRow{"unknownCall", HelperFrame::encode(R"({"id":1,"call":"sleep"})")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HelperDaemon, AnswersOversizedAndMalformedHoldRequests) {
    start();
    Client client(socketPath());
    QString large = holdRequest(QUuid::createUuid());
    // Spaces after the opening brace bring the text to 4097 characters, one more than 4096. They
    // are valid JSON whitespace, so only the size is wrong with this request.
    large.insert(1, QString(4097 - large.size(), u' '));
    auto reply = client.call(HelperCall::hold, large);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->message, "The request is too large.");
    EXPECT_FALSE(statusOf(reply).active);

    // The answer is a fixed sentence that repeats nothing of the request. Unlike a bad frame, a
    // bad argument leaves the connection open, and the next call uses it.
    reply = client.call(HelperCall::hold, QStringLiteral("{\"holdId\":\"\u0007\\n forged line\"}"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->message, "The request could not be read.");
    reply = client.call(HelperCall::release, QStringLiteral("nope"));
    EXPECT_EQ(reply->message, "Unknown hold.");
    EXPECT_EQ(sleepState(), "0");
}

TEST_F(HelperDaemon, SurvivesASleepToolThatPrintsTooMuchOrHangs) {
    start({QStringLiteral("--test-sleep-tool-timeout-ms"), QStringLiteral("300")});
    Client client(socketPath());
    folder.write(QStringLiteral("tool/chatty"), "");
    auto reply = client.call(HelperCall::hold, holdRequest(QUuid::createUuid()));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->message, "macOS sleep settings could not be read. Try again.");

    // The first marker goes before the second is set, so the status call meets only the hanging
    // tool. It must still be answered once the 300 ms limit has passed, with the sleep setting
    // absent and not guessed.
    QFile::remove(path(QStringLiteral("tool/chatty")));
    folder.write(QStringLiteral("tool/hang"), "");
    reply = client.call(HelperCall::status);
    EXPECT_EQ(statusOf(reply).sleepDisabled, std::nullopt);
}

} // namespace
