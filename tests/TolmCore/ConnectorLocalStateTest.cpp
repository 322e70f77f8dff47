/*
 * Drives ConnectorLocalState::read against a throwaway home folder, so that each test lays out
 * files, reads once or more and checks the resulting snapshot. Time comes from a clock that moves
 * only when told to, and the liveness of a process from a callback that records the pid and
 * returns a canned answer. A status therefore counts as running only through its contents, its age
 * and that answer. The last tests call CappedFile and ProcessLiveness directly, on real device
 * files, a real child process and a fake signal function.
 */
#include "TolmCore/ConnectorLocalState.h"

#include "TolmCore/CappedFile.h"
#include "TolmCore/ProcessLiveness.h"
#include "testsupport/ManualClock.h"
#include "testsupport/TemporaryFolder.h"

#include <QFile>

#include <cerrno>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using tolm::ConnectorLocalState;

constexpr qint64 now = 1'700'000'000'000;

class LocalStateTest : public ::testing::Test {
protected:
    // Declared before paths, which is built from its folder; members are initialised in
    // declaration order.
    tolm::testing::TemporaryFolder home;
    tolm::ConnectorPaths paths{home.path()};
    tolm::testing::ManualClock clock{now};
    // The answer the liveness callback gives at the next read. A test may flip it between reads
    // without rewriting the status file.
    bool alive = true;
    // Collects pids over all reads of one test, so the count is per read only in tests that read
    // once.
    QList<qint32> asked;

    ConnectorLocalState read() {
        return ConnectorLocalState::read(paths, clock, [this](qint32 pid) {
            asked.append(pid);
            return alive;
        });
    }

    void writeStatus(const QByteArray& json) const { writeAt(paths.status(), json); }
    // Writes a status 10 ms old, well inside the fresh window. The argument is bare JSON members
    // without a leading comma; an empty one adds no comma, since a trailing comma would make the
    // JSON invalid.
    void writeFreshStatus(const QByteArray& members) const {
        writeStatus("{\"pid\":4242,\"updatedAt\":" + QByteArray::number(now - 10) +
                    (members.isEmpty() ? "" : ",") + members + "}");
    }
    // The folder helper takes a relative path, so the home path and the slash after it are cut
    // off. The absolute path must lie below home.
    void writeAt(const QString& absolute, const QByteArray& bytes) const {
        home.write(absolute.mid(home.path().size() + 1), bytes);
    }
    // Rewrites the file and then sets its mode outright, so a second call can turn the bit on or
    // off. The assertion ends only this helper, not the calling test.
    void makeExecutable(const QString& absolute, bool executable) const {
        writeAt(absolute, "#!/bin/sh\n");
        ASSERT_EQ(::chmod(QFile::encodeName(absolute).constData(), executable ? 0755 : 0644), 0);
    }
};

TEST_F(LocalStateTest, HomeWithoutConnectorFilesIsEmpty) {
    EXPECT_EQ(read(), ConnectorLocalState::empty());
    EXPECT_TRUE(asked.isEmpty());
}

// fresh and livenessAsked are separate because a dead process is asked about and still not fresh,
// while a stale status is rejected with no question asked.
struct FreshnessRow {
    const char* name;
    const char* pid;           // JSON text, or nullptr for no member
    std::optional<double> age; // now minus "updatedAt" in ms; nothing for no member
    bool alive;
    bool fresh;
    bool livenessAsked;
    friend void PrintTo(const FreshnessRow& row, std::ostream* out) { *out << row.name; }
};

class Freshness : public LocalStateTest, public ::testing::WithParamInterface<FreshnessRow> {};

TEST_P(Freshness, DecidesRunningAndAsksLivenessOnlyLast) {
    const auto& row = GetParam();
    QByteArrayList members;
    if (row.pid) {
        members << QByteArray("\"pid\":") + row.pid;
    }
    if (row.age) {
        // Format 'f' with no decimals keeps every digit: an age of 34999 gives 1699999965001. The
        // default format would round to six significant digits and lose the millisecond that the
        // boundary rows depend on.
        members << "\"updatedAt\":" + QByteArray::number(static_cast<double>(now) - *row.age, 'f', 0);
    }
    writeStatus("{" + members.join(',') + "}");
    alive = row.alive;

    const ConnectorLocalState state = read();

    // The status itself must be readable in every row, including those without a pid or time
    // stamp; only running depends on freshness.
    ASSERT_TRUE(state.status);
    EXPECT_EQ(state.running, row.fresh);
    EXPECT_EQ(asked.size(), row.livenessAsked ? 1 : 0);
}

// The rows pin both edges of each range: ages from -1000 to 34999 ms are fresh, and pids from 2 to
// 2147483647 are usable. One step outside either range settles the matter before liveness is
// asked.
INSTANTIATE_TEST_SUITE_P(
    Table, Freshness,
    ::testing::Values(FreshnessRow{"age34999IsFresh", "4242", 34999, true, true, true},
                      FreshnessRow{"age35000IsStale", "4242", 35000, true, false, false},
                      FreshnessRow{"future1000IsFresh", "4242", -1000, true, true, true},
                      FreshnessRow{"future1001IsStale", "4242", -1001, true, false, false},
                      FreshnessRow{"deadProcessIsStale", "4242", 0, false, false, true},
                      FreshnessRow{"pid2IsUsable", "2", 0, true, true, true},
                      FreshnessRow{"pidInt32MaxIsUsable", "2147483647", 0, true, true, true},
                      FreshnessRow{"pid1NeverFresh", "1", 0, true, false, false},
                      FreshnessRow{"pid0NeverFresh", "0", 0, true, false, false},
                      FreshnessRow{"negativePidNeverFresh", "-4242", 0, true, false, false},
                      FreshnessRow{"pidAboveInt32NeverFresh", "2147483648", 0, true, false, false},
                      FreshnessRow{"integralDoublePidReads", "4242.0", 0, true, true, true},
                      FreshnessRow{"noPidNeverFresh", nullptr, 0, true, false, false},
                      FreshnessRow{"noTimeStampNeverFresh", "4242", std::nullopt, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocalStateTest, LivenessIsAskedForTheStatusPid) {
    writeFreshStatus("");
    read();
    EXPECT_EQ(asked, QList<qint32>{4242});
}

TEST_F(LocalStateTest, FreshStatusWithoutStateRunsButIsNotConnected) {
    writeFreshStatus("");
    const auto state = read();
    EXPECT_TRUE(state.running);
    EXPECT_FALSE(state.connected());
}

// Each write replaces the status before it. The state text is compared with its case, and both
// state and flag are needed; the last step shows that a dead process overrides them.
TEST_F(LocalStateTest, ConnectedNeedsStateAndFlag) {
    writeFreshStatus(R"("state":"connected")");
    EXPECT_FALSE(read().connected());
    writeFreshStatus(R"("state":"connected","connected":false)");
    EXPECT_FALSE(read().connected());
    writeFreshStatus(R"("state":"connected","connected":true)");
    EXPECT_TRUE(read().connected());
    writeFreshStatus(R"("state":"Connected","connected":true)");
    EXPECT_FALSE(read().connected());
    alive = false;
    writeFreshStatus(R"("state":"connected","connected":true)");
    EXPECT_FALSE(read().connected());
}

TEST_F(LocalStateTest, StoppedStateIsNotRunningEvenWhenFresh) {
    writeFreshStatus(R"("state":"stopped")");
    const auto state = read();
    EXPECT_FALSE(state.running);
    ASSERT_TRUE(state.status);
    EXPECT_EQ(state.status->state, QStringLiteral("stopped"));
}

// An updatedAt of 1 is far outside the fresh window, yet the sign-in request survives because it
// does not depend on running.
TEST_F(LocalStateTest, StaleAuthenticationRequiredStillAsksForSignIn) {
    writeStatus(R"({"pid":4242,"updatedAt":1,"state":"authentication_required"})");
    const auto state = read();
    EXPECT_TRUE(state.needsSignInAgain());
    EXPECT_FALSE(state.running);
    ASSERT_TRUE(state.status);
    EXPECT_EQ(state.status->updatedAt, 1.0);
}

TEST_F(LocalStateTest, InstalledVersionPrefersTheMarkerThenAFreshStatus) {
    writeFreshStatus(R"("version":"2.0.0")");
    EXPECT_EQ(read().installedVersion, QStringLiteral("2.0.0"));

    alive = false;
    EXPECT_EQ(read().installedVersion, std::nullopt);

    alive = true;
    writeAt(paths.bundleMarker(), R"({"version":"1.9.0"})");
    EXPECT_EQ(read().installedVersion, QStringLiteral("1.9.0"));

    // A version that is not text makes the marker count as missing, so the answer falls back to
    // the fresh status, still on disk from the first step.
    writeAt(paths.bundleMarker(), R"({"version":9})");
    EXPECT_EQ(read().installedVersion, QStringLiteral("2.0.0"));
}

TEST_F(LocalStateTest, InstalledNeedsAnExecutableRuntimeAndACommandLineEntry) {
    makeExecutable(paths.node(), false);
    writeAt(paths.cli(), "export {}\n");
    EXPECT_FALSE(read().installed);

    makeExecutable(paths.node(), true);
    EXPECT_TRUE(read().installed);

    ASSERT_TRUE(QFile::remove(paths.cli()));
    EXPECT_FALSE(read().installed);

    // A folder at this path is enough, so the check on the entry is for existence, not for a
    // regular file. The file had to be removed first, as mkpath cannot replace one.
    ASSERT_TRUE(QDir().mkpath(paths.cli()));
    EXPECT_TRUE(read().installed);
}

TEST_F(LocalStateTest, LaunchAgentAloneRegistersTheServiceWithoutInstalling) {
    writeAt(paths.launchAgent(), "<plist/>");
    const auto state = read();
    EXPECT_TRUE(state.serviceRegistered);
    EXPECT_FALSE(state.installed);
}

// The text in updatedAt discards the whole status, including its sign-in state, while the config
// next to it still loads.
TEST_F(LocalStateTest, UnreadableFilesCountAsAbsentEachOnItsOwn) {
    writeAt(paths.config(), R"({"version":1,"baseURL":"b","credentials":{"deviceId":"d"}})");
    writeStatus(R"({"pid":4242,"updatedAt":"now","state":"authentication_required"})");
    const auto state = read();
    ASSERT_TRUE(state.config);
    EXPECT_EQ(state.config->deviceId(), QStringLiteral("d"));
    EXPECT_FALSE(state.status);
    EXPECT_FALSE(state.needsSignInAgain());
}

// Trailing spaces are legal JSON whitespace, so padding changes the size and not the meaning. The
// size must be at least the 35 bytes of the JSON.
QByteArray paddedStatus(qsizetype size) {
    QByteArray bytes(R"({"state":"authentication_required"})");
    bytes.append(QByteArray(size - bytes.size(), ' '));
    return bytes;
}

TEST_F(LocalStateTest, StatusFileCapIs512KiB) {
    writeStatus(paddedStatus(524288));
    EXPECT_TRUE(read().status);
    writeStatus(paddedStatus(524289));
    EXPECT_FALSE(read().status);
}

// Opening a pipe for reading normally blocks until a writer appears, so a read that failed to rule
// pipes out could hang here.
TEST_F(LocalStateTest, FolderOrPipeInPlaceOfAFileCountsAsAbsent) {
    ASSERT_TRUE(QDir().mkpath(paths.status()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(paths.config()).constData(), 0600), 0);
    const auto state = read();
    EXPECT_FALSE(state.status);
    EXPECT_FALSE(state.config);
}

TEST_F(LocalStateTest, TwoReadsOfAStoppedConnectorCompareEqual) {
    writeAt(paths.config(), R"({"version":1,"baseURL":"b","credentials":{"deviceId":"d"}})");
    writeStatus(R"({"pid":4242,"updatedAt":1,"state":"stopped","sessions":[{"id":"a","provider":"quib"}]})");
    const auto first = read();
    // The snapshot must hold nothing taken from the clock, or a minute's wait would make equal
    // files compare unequal.
    clock.advance(60000);
    EXPECT_EQ(read(), first);
}

TEST(CappedFile, ReadsAtMostOneByteBeyondTheLimitOfAnEndlessFile) {
    // This device never ends, so a read without a cap would never return. The next line shows that
    // an empty file at limit 0 gives empty bytes, not nothing.
    EXPECT_EQ(tolm::CappedFile::read(QStringLiteral("/dev/zero"), 1024), std::nullopt);
    EXPECT_EQ(tolm::CappedFile::read(QStringLiteral("/dev/null"), 0), QByteArray());
}

TEST(ProcessLiveness, OwnProcessIsAliveAndAReapedChildIsNot) {
    EXPECT_TRUE(tolm::ProcessLiveness::isAlive(static_cast<qint32>(::getpid())));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // _exit leaves the child at once, without running exit handlers or flushing output buffers
    // copied from the test process.
    if (child == 0) {
        ::_exit(0);
    }
    int status = 0;
    // Until it is reaped, an exited child keeps its process entry and would still answer signal 0,
    // so the wait must come before the check.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_FALSE(tolm::ProcessLiveness::isAlive(static_cast<qint32>(child)));
}

TEST(ProcessLiveness, AnotherUsersProcessIsAliveAndNoSignalGoesBelowPid2) {
    QList<qint32> signalled;
    auto answering = [&signalled](int error) {
        return [&signalled, error](qint32 pid, int signal) {
            EXPECT_EQ(signal, 0);
            signalled.append(pid);
            return error;
        };
    };
    EXPECT_TRUE(tolm::ProcessLiveness::isAliveUsing(77, answering(EPERM)));
    EXPECT_FALSE(tolm::ProcessLiveness::isAliveUsing(77, answering(ESRCH)));
    EXPECT_TRUE(tolm::ProcessLiveness::isAliveUsing(77, answering(0)));
    EXPECT_FALSE(tolm::ProcessLiveness::isAliveUsing(1, answering(0)));
    EXPECT_FALSE(tolm::ProcessLiveness::isAliveUsing(0, answering(0)));
    EXPECT_FALSE(tolm::ProcessLiveness::isAliveUsing(-1, answering(0)));
    // Just the three calls for pid 77 got through. For kill, 0 and -1 address groups of processes,
    // so such values must be turned away before any signal is sent.
    EXPECT_EQ(signalled, (QList<qint32>{77, 77, 77}));
}

} // namespace
