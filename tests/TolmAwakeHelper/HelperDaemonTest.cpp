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
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace tolm;
using tolm::testing::TemporaryFolder;
using tolm::testing::waitUntil;

constexpr int realTimeLimit = 20000; // milliseconds; generous, the daemon answers at once

// A client of the daemon's socket speaking the framed protocol, blocking with a real-time limit.
class Client {
public:
    explicit Client(const QString& path) {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray bytes = path.toLocal8Bit();
        std::memcpy(address.sun_path, bytes.constData(), bytes.size());
        m_connected = ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~Client() { ::close(m_fd); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool connected() const { return m_connected; }

    void sendRaw(const QByteArray& bytes) {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            const ssize_t count = ::send(m_fd, bytes.constData() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (count <= 0) {
                return;
            }
            sent += count;
        }
    }

    // The next reply, or absent when the daemon closed the connection.
    std::optional<HelperReply> receive() {
        const auto header = readExactly(HelperFrame::headerSize);
        if (!header) {
            return std::nullopt;
        }
        const quint32 length = qFromBigEndian<quint32>(header->constData());
        const auto payload = readExactly(length);
        if (!payload) {
            return std::nullopt;
        }
        return AwakeJSON::decode<HelperReply>(*payload);
    }

    std::optional<HelperReply> call(HelperCall call, std::optional<QString> argument = std::nullopt) {
        sendRaw(HelperFrame::encode(AwakeJSON::encode(HelperRequest{++m_nextId, call, std::move(argument)})));
        return receive();
    }

    // True when the daemon closed the connection without answering.
    bool closedByPeer() { return !readExactly(1).has_value(); }

private:
    std::optional<QByteArray> readExactly(qsizetype size) {
        QByteArray bytes;
        while (bytes.size() < size) {
            pollfd entry{m_fd, POLLIN, 0};
            if (::poll(&entry, 1, realTimeLimit) <= 0) {
                return std::nullopt;
            }
            char buffer[65536];
            const ssize_t count =
                ::recv(m_fd, buffer, std::min<qsizetype>(sizeof buffer, size - bytes.size()), 0);
            if (count <= 0) {
                return std::nullopt;
            }
            bytes.append(buffer, count);
        }
        return bytes;
    }

    int m_fd = -1;
    bool m_connected = false;
    qint64 m_nextId = 0;
};

AwakeHelperStatus statusOf(const std::optional<HelperReply>& reply) {
    EXPECT_TRUE(reply && reply->data);
    return AwakeJSON::decode<AwakeHelperStatus>(reply && reply->data ? reply->data->toUtf8() : QByteArray());
}

QString holdRequest(const QUuid& id) {
    return QString::fromUtf8(
        AwakeJSON::encode(AwakeHoldRequest(id, std::nullopt, 300, 20, QStringLiteral("Lid-closed mode"))));
}

// The real daemon in a temporary folder with the fake sleep tool and a fake sysfs tree.
class HelperDaemon : public ::testing::Test {
protected:
    TemporaryFolder folder;
    std::unique_ptr<QProcess> daemon;
    QByteArray log;

    void SetUp() override {
        folder.write(QStringLiteral("tool/state"), "0\n");
        QFile::copy(QStringLiteral(TOLM_FAKE_SLEEP_TOOL), path(QStringLiteral("tool/pmset")));
        QFile(path(QStringLiteral("tool/pmset")))
            .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                            QFileDevice::ReadGroup | QFileDevice::ExeGroup);
        folder.write(QStringLiteral("sys/power_supply/BAT0/type"), "Battery\n");
        folder.write(QStringLiteral("sys/power_supply/BAT0/capacity"), "80\n");
        folder.write(QStringLiteral("sys/power_supply/BAT0/status"), "Discharging\n");
        folder.write(QStringLiteral("sys/power_supply/AC/type"), "Mains\n");
        folder.write(QStringLiteral("sys/power_supply/AC/online"), "1\n");
        QDir().mkpath(path(QStringLiteral("sys/thermal")));
        folder.write(QStringLiteral("sys/lid/LID0/state"), "state:      open\n");
        folder.write(QStringLiteral("boot_id"), "boot-a\n");
        QDir().mkpath(path(QStringLiteral("state")));
        QFile::setPermissions(path(QStringLiteral("state")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void TearDown() override {
        if (daemon && daemon->state() != QProcess::NotRunning) {
            daemon->kill();
            daemon->waitForFinished(realTimeLimit);
        }
    }

    QString path(const QString& relative) const { return folder.filePath(relative); }
    QString socketPath() const { return path(QStringLiteral("helper.sock")); }
    QByteArray sleepState() const { return folder.read(QStringLiteral("tool/state")).trimmed(); }
    bool journalExists() const { return QFileInfo::exists(path(QStringLiteral("state/awake-hold.json"))); }

    void start(QStringList extra = {}, std::optional<QStringList> allowed = std::nullopt) {
        QStringList arguments{QStringLiteral("--socket"),           socketPath(),
                              QStringLiteral("--state-dir"),        path(QStringLiteral("state")),
                              QStringLiteral("--sleep-tool"),       path(QStringLiteral("tool/pmset")),
                              QStringLiteral("--power-supply-dir"), path(QStringLiteral("sys/power_supply")),
                              QStringLiteral("--thermal-dir"),      path(QStringLiteral("sys/thermal")),
                              QStringLiteral("--lid-dir"),          path(QStringLiteral("sys/lid")),
                              QStringLiteral("--boot-id-file"),     path(QStringLiteral("boot_id"))};
        for (const QString& client : allowed.value_or(QStringList{QCoreApplication::applicationFilePath()})) {
            arguments << QStringLiteral("--allow-client") << client;
        }
        arguments << QStringLiteral("--allow-uid") << QString::number(::geteuid());
        arguments << extra;
        log.clear();
        daemon = std::make_unique<QProcess>();
        daemon->setProcessChannelMode(QProcess::SeparateChannels);
        QObject::connect(daemon.get(), &QProcess::readyReadStandardError,
                         [this] { log += daemon->readAllStandardError(); });
        daemon->start(QStringLiteral(TOLM_AWAKE_HELPER), arguments);
        ASSERT_TRUE(daemon->waitForStarted(realTimeLimit));
        ASSERT_TRUE(waitUntil([this] { return log.contains("helper 1.0.0 ready"); }, realTimeLimit))
            << log.constData();
    }

    // Waits for the daemon's end and returns its exit status.
    int finished() {
        EXPECT_TRUE(waitUntil([this] { return daemon->state() == QProcess::NotRunning; }, realTimeLimit));
        return daemon->exitStatus() == QProcess::NormalExit ? daemon->exitCode() : -1;
    }

    void killDaemon() {
        daemon->kill();
        finished();
    }

    QUuid holdOnce() {
        Client client(socketPath());
        const QUuid id = QUuid::createUuid();
        const auto reply = client.call(HelperCall::hold, holdRequest(id));
        EXPECT_TRUE(reply);
        EXPECT_EQ(reply->message, std::nullopt);
        EXPECT_TRUE(statusOf(reply).active);
        return id;
    }
};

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
    EXPECT_EQ(status.sleepDisabled, false);

    const QUuid id = QUuid::createUuid();
    const auto held = client.call(HelperCall::hold, holdRequest(id));
    ASSERT_TRUE(held);
    EXPECT_EQ(held->message, std::nullopt);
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

TEST_F(HelperDaemon, KeepsTheHoldOfAKilledClientUntilItIsReleased) {
    start({QStringLiteral("--test-idle-check-ms"), QStringLiteral("100"),
           QStringLiteral("--test-idle-timeout-ms"), QStringLiteral("500")});
    QProcess client;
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
    const QString id = QString::fromLatin1(output.mid(output.indexOf("holding ") + 8, 36));
    client.kill();
    client.waitForFinished(realTimeLimit);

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
    std::fflush(stdout);
    ::pause();
}

TEST_F(HelperDaemon, ResumesAfterACrashInTheSameBootAndRestoresAfterARestart) {
    start();
    const QUuid id = holdOnce();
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
    folder.write(QStringLiteral("tool/state"), "1\n");
    folder.write(QStringLiteral("state/awake-hold.json"), "{\"holdId\":");
    start();
    EXPECT_EQ(sleepState(), "0");
    EXPECT_FALSE(journalExists());
    Client client(socketPath());
    EXPECT_EQ(statusOf(client.call(HelperCall::status)).lastEnd->reason, AwakeEndReason::failed);
}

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
    folder.write(QStringLiteral("tool/fail"), "");
    daemon->terminate();
    EXPECT_EQ(finished(), 1);
    EXPECT_EQ(sleepState(), "1");
    ASSERT_TRUE(journalExists());
    const auto hold = AwakeJSON::decode<AwakeHold>(folder.read(QStringLiteral("state/awake-hold.json")));
    EXPECT_EQ(hold.restoreReason, AwakeEndReason::released);
}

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

QByteArray frameHeader(quint32 length) {
    QByteArray header(4, Qt::Uninitialized);
    qToBigEndian(length, header.data());
    return header;
}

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
    large.insert(1, QString(4097 - large.size(), u' '));
    auto reply = client.call(HelperCall::hold, large);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->message, "The request is too large.");
    EXPECT_FALSE(statusOf(reply).active);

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

    QFile::remove(path(QStringLiteral("tool/chatty")));
    folder.write(QStringLiteral("tool/hang"), "");
    reply = client.call(HelperCall::status);
    EXPECT_EQ(statusOf(reply).sleepDisabled, std::nullopt);
}

} // namespace
