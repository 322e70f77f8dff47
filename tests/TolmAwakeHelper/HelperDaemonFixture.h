/*
 * Runs the real awake helper as a child process for tests, with its inputs replaced by files in a
 * temporary folder. SetUp lays out the fake sleep tool, power supply, lid and boot id; a test may
 * change these or write a journal, then calls start, which points the daemon at them and waits for
 * its ready line. Calls go through the client class in this process or through a separate client
 * program, which can run as another user. State that outlives one daemon stays in the folder, so a
 * test can kill the daemon and start another on the same files.
 */
#pragma once

#include "HelperSocketClient.h"
#include "TolmAwakeShared/AwakeHelperStatus.h"
#include "TolmAwakeShared/AwakeHold.h"
#include "TolmAwakeShared/AwakeHoldRequest.h"
#include "TolmAwakeShared/AwakeJSON.h"
#include "testsupport/RunTask.h"
#include "testsupport/TemporaryFolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolm::testing {

using Client = HelperSocketClient;

// The same limit bounds the waits for the daemon and for client programs, in milliseconds of real
// time.
constexpr int realTimeLimit = Client::realTimeLimit;

// EXPECT_TRUE records a failure but carries on, so the second check is needed: a missing reply
// decodes empty bytes instead of dereferencing nothing.
inline AwakeHelperStatus statusOf(const std::optional<HelperReply>& reply) {
    EXPECT_TRUE(reply && reply->data);
    return AwakeJSON::decode<AwakeHelperStatus>(reply && reply->data ? reply->data->toUtf8() : QByteArray());
}

// The caller supplies the id, so it can refer to the same hold again in a later call.
inline QString holdRequest(const QUuid& id) {
    return QString::fromUtf8(
        AwakeJSON::encode(AwakeHoldRequest(id, std::nullopt, 300, 20, QStringLiteral("Lid-closed mode"))));
}

// The real daemon in a temporary folder with the fake sleep tool and a fake sysfs tree.
class HelperDaemon : public ::testing::Test {
public:
    TemporaryFolder folder;
    std::unique_ptr<QProcess> daemon;
    // Standard error of the current daemon, collected as it arrives; start empties it.
    QByteArray log;
    // Zero leaves the daemon with the inherited limit. It has to be set before start, which
    // applies it.
    rlim_t daemonDescriptorLimit = 0;

    void SetUp() override {
        // In this file "0" means that sleep is allowed and "1" that it is turned off.
        folder.write(QStringLiteral("tool/state"), "0\n");
        QFile::copy(QStringLiteral(TOLM_FAKE_SLEEP_TOOL), path(QStringLiteral("tool/pmset")));
        // The permissions are set explicitly, so the copy can be run whatever the source file's
        // mode was.
        QFile(path(QStringLiteral("tool/pmset")))
            .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                            QFileDevice::ReadGroup | QFileDevice::ExeGroup);
        // The starting point is a battery at 80 percent with mains power online and the lid open.
        // A test overwrites one of these files to change what the daemon reads.
        folder.write(QStringLiteral("sys/power_supply/BAT0/type"), "Battery\n");
        folder.write(QStringLiteral("sys/power_supply/BAT0/capacity"), "80\n");
        folder.write(QStringLiteral("sys/power_supply/BAT0/status"), "Discharging\n");
        folder.write(QStringLiteral("sys/power_supply/AC/type"), "Mains\n");
        folder.write(QStringLiteral("sys/power_supply/AC/online"), "1\n");
        QDir().mkpath(path(QStringLiteral("sys/thermal")));
        folder.write(QStringLiteral("sys/lid/LID0/state"), "state:      open\n");
        // Matches the boot id that journalLeaseEndingIn writes, so such a hold counts as one from
        // this boot. A test that changes this file makes the journalled hold look like one from an
        // earlier boot.
        folder.write(QStringLiteral("boot_id"), "boot-a\n");
        QDir().mkpath(path(QStringLiteral("state")));
        // The state folder is for its owner alone, unlike the folder around it, which is opened to
        // other users below.
        QFile::setPermissions(path(QStringLiteral("state")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Clients run as another user must reach the socket.
        ::chmod(folder.path().toLocal8Bit().constData(), 0755);
    }

    // Covers tests that never started a daemon or have already ended it. Waiting after the kill
    // ensures that the process is gone before its folder is removed.
    void TearDown() override {
        if (daemon && daemon->state() != QProcess::NotRunning) {
            daemon->kill();
            daemon->waitForFinished(realTimeLimit);
        }
    }

    static constexpr uid_t nobody = 65534;

    QString path(const QString& relative) const { return folder.filePath(relative); }
    void closeLid() const { folder.write(QStringLiteral("sys/lid/LID0/state"), "state:      closed\n"); }
    bool askedForSleep() const { return QFileInfo::exists(path(QStringLiteral("tool/slept"))); }

    // Journals a hold of this boot, with sleep off, whose lease ends `milliseconds` from now: a fresh
    // daemon resumes it, and a short lease runs out without a test waiting the shortest lease a client
    // may ask for.
    void journalLeaseEndingIn(qint64 milliseconds) const {
        // Times in the journal are seconds since the epoch with a fraction. For 1500 milliseconds
        // the lease ends at now + 1.5, and the hold itself began ten seconds ago.
        const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
        // The tool's state must agree with the journal, as a daemon that had taken this hold would
        // have left sleep off. Call this before start, since it is the new daemon that resumes the
        // hold.
        folder.write(QStringLiteral("tool/state"), "1\n");
        folder.write(
            QStringLiteral("state/awake-hold.json"),
            AwakeJSON::encode(AwakeHold(QUuid::createUuid(), now - 10, std::nullopt,
                                        now + static_cast<double>(milliseconds) / 1000.0, 20,
                                        QStringLiteral("Build"), false, QStringLiteral("boot-a"), 0)));
    }

    // Starts the stand-alone test client (or another program) with the arguments, as `user` when given.
    std::unique_ptr<QProcess> startClient(const QStringList& arguments,
                                          std::optional<uid_t> user = std::nullopt,
                                          const QString& program = QStringLiteral(TOLM_HELPER_TEST_CLIENT)) {
        auto process = std::make_unique<QProcess>();
        process->setProgram(program);
        process->setArguments(arguments);
        // Runs in the child between fork and exec, so it is limited to plain system calls. Raising
        // the descriptor limit lets a client open many connections; the result is not checked, so
        // where it is refused the inherited limit stays.
        process->setChildProcessModifier([user] {
            const rlimit descriptors{4096, 4096};
            ::setrlimit(RLIMIT_NOFILE, &descriptors);
            // Groups are dropped before the user, because after setuid the process would no longer
            // have the right to change them. If a step fails the child leaves at once with 126
            // rather than run as the wrong user. Changing user needs a test run with that
            // privilege.
            if (user && (::setgroups(0, nullptr) != 0 || ::setgid(*user) != 0 || ::setuid(*user) != 0)) {
                ::_exit(126);
            }
        });
        process->start();
        EXPECT_TRUE(process->waitForStarted(realTimeLimit));
        return process;
    }

    // The replies to a run of calls ("status", "hold=JSON", ...) by the test client, in order; absent where
    // the daemon closed the connection.
    QList<std::optional<HelperReply>> clientCalls(const QStringList& calls,
                                                  std::optional<uid_t> user = std::nullopt) {
        auto process = startClient(QStringList{QStringLiteral("calls"), socketPath()} + calls, user);
        // The output is read after the client has ended, so the replies are complete.
        EXPECT_TRUE(process->waitForFinished(realTimeLimit));
        return repliesOf(process->readAllStandardOutput());
    }

    // Expects one line for each call, either a reply in JSON or the word "closed". Empty lines are
    // skipped because splitting "closed\n" gives "closed" and an empty rest, which must not count
    // as a second reply.
    static QList<std::optional<HelperReply>> repliesOf(const QByteArray& output) {
        QList<std::optional<HelperReply>> replies;
        for (const QByteArray& line : output.split('\n')) {
            if (!line.isEmpty()) {
                replies.append(line == "closed"
                                   ? std::nullopt
                                   : std::optional<HelperReply>(AwakeJSON::decode<HelperReply>(line)));
            }
        }
        return replies;
    }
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
        // By default the test program itself and the test client are allowed. An empty list is
        // different from no list: it passes no client at all.
        for (const QString& client : allowed.value_or(QStringList{QCoreApplication::applicationFilePath(),
                                                                  QStringLiteral(TOLM_HELPER_TEST_CLIENT)})) {
            arguments << QStringLiteral("--allow-client") << client;
        }
        // Allows the user running the tests; a test that needs another user allowed has to pass
        // that in extra.
        arguments << QStringLiteral("--allow-uid") << QString::number(::geteuid());
        arguments << extra;
        // Cleared before the new process starts, or the ready line of an earlier daemon would
        // satisfy the wait below.
        log.clear();
        daemon = std::make_unique<QProcess>();
        daemon->setProcessChannelMode(QProcess::SeparateChannels);
        QObject::connect(daemon.get(), &QProcess::readyReadStandardError,
                         [this] { log += daemon->readAllStandardError(); });
        if (daemonDescriptorLimit > 0) {
            const rlim_t limit = daemonDescriptorLimit;
            // Sets the soft and the hard limit in the child before the daemon runs, so an
            // unprivileged daemon cannot raise it again, and the test process keeps its own limit.
            daemon->setChildProcessModifier([limit] {
                const rlimit descriptors{limit, limit};
                ::setrlimit(RLIMIT_NOFILE, &descriptors);
            });
        }
        daemon->start(QStringLiteral(TOLM_AWAKE_HELPER), arguments);
        ASSERT_TRUE(daemon->waitForStarted(realTimeLimit));
        // Being started as a process is not enough: the test goes on when the daemon has reported
        // itself ready. On a timeout the collected log is printed.
        ASSERT_TRUE(waitUntil([this] { return log.contains("helper 1.0.0 ready"); }, realTimeLimit))
            << log.constData();
    }

    // Waits for the daemon's end and returns its exit status.
    int finished() {
        EXPECT_TRUE(waitUntil([this] { return daemon->state() == QProcess::NotRunning; }, realTimeLimit));
        // A daemon ended by a signal gives -1, which cannot be mistaken for an exit status.
        return daemon->exitStatus() == QProcess::NormalExit ? daemon->exitCode() : -1;
    }

    // The daemon gets no chance to clean up, so its journal and the sleep state stay as they were,
    // as after a crash. Waiting for the end keeps a following start from overlapping with the old
    // process.
    void killDaemon() {
        daemon->kill();
        finished();
    }

    // Takes one hold and checks that it was granted. The client goes away on return, so the id is
    // all the caller keeps.
    QUuid holdOnce() {
        Client client(socketPath());
        const QUuid id = QUuid::createUuid();
        const auto reply = client.call(HelperCall::hold, holdRequest(id));
        EXPECT_TRUE(reply);
        // A granted hold carries no message, so an unexpected text here shows up in the failure.
        EXPECT_EQ(reply->message, std::nullopt);
        EXPECT_TRUE(statusOf(reply).active);
        return id;
    }
};

} // namespace tolm::testing
