/*
 * Tests that run real child processes and check their exit status, both output streams, the
 * timeout flag, and the lines and handle given to callbacks. Most of them take their options from
 * quick(), change what they need, and run a script through shell(), which returns once the run has
 * its result. Tests about delays compare elapsed time with bounds derived from the configured
 * durations, leaving room for a slow machine. The signal and process group tests read /proc and so
 * need Linux.
 */
#include "TolmMac/Support/ProcessRunner.h"

#include "TolmCore/Error.h"
#include "TolmMac/Support/UserFacingError.h"
#include "testsupport/RunTask.h"
#include "testsupport/TemporaryFolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <csignal>
#include <future>
#include <gtest/gtest.h>
#include <mutex>

namespace {

using namespace std::chrono_literals;
using tolm::ProcessResult;
using tolm::ProcessRunner;
using tolm::RunningProcess;
using tolm::testing::runTask;
using tolm::testing::waitUntil;

// Collects the lines handed to `onLine`.
class Lines {
public:
    // The callback keeps a pointer to this object, which therefore has to outlive the run.
    std::function<void(const QString&)> callback() {
        return [this](const QString& line) {
            const std::lock_guard lock(m_lock);
            m_lines.append(line);
        };
    }
    QStringList taken() {
        const std::lock_guard lock(m_lock);
        return m_lines;
    }

private:
    std::mutex m_lock;
    QStringList m_lines;
};

ProcessRunner::Options quick() {
    ProcessRunner::Options options;
    // The child gets this environment instead of the test's own, so scripts need the PATH to find
    // tools such as cat and sleep.
    options.environment = {{"PATH", "/usr/bin:/bin"}};
    options.timeout = 10s;
    options.killAfter = 200ms;
    // Only a grandchild holding the pipes waits this long; a busy machine may be slow to drain them.
    options.pipeGrace = 2s;
    return options;
}

ProcessResult shell(const QString& script, ProcessRunner::Options options = quick()) {
    return runTask(ProcessRunner::run("/bin/sh", {"-c", script}, std::move(options)));
}

TEST(ProcessRunnerTest, StreamsLinesAndHandsOverTheLastUnterminatedOneAtTheEnd) {
    Lines lines;
    // `started` runs on the calling thread, possibly after the first line reached the runner's thread.
    std::promise<std::shared_ptr<RunningProcess>> started;
    std::shared_future<std::shared_ptr<RunningProcess>> running = started.get_future().share();
    auto options = quick();
    // Without this, cat would see end of file at once, and the test could not show that the first
    // line arrives while the child still runs.
    options.keepInputOpen = true;
    options.started = [&](const std::shared_ptr<RunningProcess>& process) { started.set_value(process); };
    // The child waits for its input to close, which happens only once the first line has arrived.
    options.onLine = [&, collect = lines.callback()](const QString& line) {
        collect(line);
        if (line == "a") {
            running.get()->closeInput();
        }
    };
    const ProcessResult result = shell("printf 'a\\r\\n'; cat; printf b", options);
    EXPECT_EQ(lines.taken(), (QStringList{"a", "b"}));
    // The callback gets "a" without its carriage return, while the collected output keeps the
    // bytes "\r\n" as they came.
    EXPECT_EQ(result, (ProcessResult{0, "a\r\nb", "", false}));
}

TEST(ProcessRunnerTest, LinesArriveOnTheCallingThreadBeforeTheResult) {
    QList<QThread*> threads;
    QStringList seen;
    auto options = quick();
    options.onLine = [&](const QString& line) {
        threads.append(QThread::currentThread());
        seen.append(line);
    };
    // The child ends at once, so its result is ready before the run awaits it.
    const ProcessResult result = shell("printf 'one\\ntwo'", options);
    EXPECT_EQ(seen, (QStringList{"one", "two"}));
    // One entry per line, both naming the thread that called shell().
    EXPECT_EQ(threads, (QList<QThread*>{QThread::currentThread(), QThread::currentThread()}));
    EXPECT_EQ(result.output, "one\ntwo");
}

TEST(ProcessRunnerTest, PassesExactlyTheGivenEnvironmentArgumentsAndFolder) {
    tolm::testing::TemporaryFolder folder;
    auto options = quick();
    options.environment = {{"A", "1"}, {"B", "two words"}};
    options.directory = folder.path();
    // The "sh" after the script becomes $0, so "$@" holds the three arguments behind it. No PATH
    // is given, hence the full path to env; pwd and printf are built into the shell.
    const ProcessResult result = runTask(ProcessRunner::run(
        "/bin/sh", {"-c", "/usr/bin/env; pwd; printf '[%s]' \"$@\"", "sh", "x y", "", "$A"}, options));
    // The shell adds PWD itself. The empty argument survives as "[]", and "$A" stays literal
    // because arguments are not expanded on their way to the child.
    EXPECT_EQ(result.output,
              "A=1\nB=two words\nPWD=" + folder.path() + "\n" + folder.path() + "\n[x y][][$A]");
}

TEST(ProcessRunnerTest, ClosedInputReadsEndOfFileAtOnce) {
    const ProcessResult result = shell("cat; echo done");
    EXPECT_EQ(result, (ProcessResult{0, "done\n", "", false}));
}

TEST(ProcessRunnerTest, OpenInputReceivesWhatTheCallerWrites) {
    auto options = quick();
    options.keepInputOpen = true;
    options.started = [](const std::shared_ptr<RunningProcess>& process) {
        process->write("12 34\n");
        process->closeInput();
        process->closeInput();
        // The last cat in the script would echo this text if it still reached the child.
        process->write("ignored\n");
    };
    const ProcessResult result = shell("read code; echo \"got $code\"; cat", options);
    EXPECT_EQ(result.output, "got 12 34\n");
}

TEST(ProcessRunnerTest, WritingAfterTheChildExitedDoesNothing) {
    std::shared_ptr<RunningProcess> running;
    auto options = quick();
    options.keepInputOpen = true;
    // Copying the shared pointer keeps the handle usable after the run has ended.
    options.started = [&](const std::shared_ptr<RunningProcess>& process) { running = process; };
    EXPECT_EQ(shell("exit 3", options).status, 3);
    ASSERT_TRUE(running);
    EXPECT_FALSE(running->isRunning());
    // The child has been waited for, so these calls find no pipe reader and no process to signal,
    // and must simply return.
    running->write("late\n");
    running->closeInput();
    running->stop(0s);
}

TEST(ProcessRunnerTest, ChildIgnoringTerminateIsKilledAfterTheGrace) {
    auto options = quick();
    options.timeout = 200ms;
    QElapsedTimer elapsed;
    elapsed.start();
    const ProcessResult result = shell("trap '' TERM; echo waiting; while :; do sleep 0.05; done", options);
    EXPECT_TRUE(result.timedOut);
    // For a child ended by a signal, the status is the signal's number.
    EXPECT_EQ(result.status, SIGKILL);
    EXPECT_EQ(result.output, "waiting\n");
    // The terminate signal comes after 200 ms and is ignored; the kill follows another 200 ms
    // later, so the run takes at least 400 ms.
    EXPECT_GE(elapsed.elapsed(), 400);
}

TEST(ProcessRunnerTest, TimedOutChildThatHonoursTerminateEndsWithIt) {
    auto options = quick();
    options.timeout = 100ms;
    // Far above the 3 s limit checked below, so the test fails if the run waits for the kill
    // instead of ending with the child.
    options.killAfter = 5s;
    QElapsedTimer elapsed;
    elapsed.start();
    // exec replaces the shell with sleep, so the signal ends the very process whose status is
    // reported.
    const ProcessResult result = shell("exec sleep 5", options);
    EXPECT_LT(elapsed.elapsed(), 3000);
    EXPECT_EQ(result, (ProcessResult{SIGTERM, "", "", true}));
}

TEST(ProcessRunnerTest, GrandchildHoldingOutputDoesNotHoldTheRun) {
    auto options = quick();
    options.pipeGrace = 300ms;
    QElapsedTimer elapsed;
    elapsed.start();
    // The background sleep inherits the output pipe, so end of file would come only after 3 s. The
    // run instead gives up on the pipe after the 300 ms grace and returns what it has, with the
    // parent's own status.
    const ProcessResult result = shell("sleep 3 & echo parent; exit 4", options);
    EXPECT_GE(elapsed.elapsed(), 300);
    EXPECT_LT(elapsed.elapsed(), 2500);
    EXPECT_EQ(result, (ProcessResult{4, "parent\n", "", false}));
}

TEST(ProcessRunnerTest, MissingProgramGivesItsSentence) {
    // A full path and a bare name that is not on the PATH give the same sentence, which names only
    // the last path component.
    for (const QString& program : {QString("/nonexistent/bin/tool"), QString("tool")}) {
        try {
            runTask(ProcessRunner::run(program, {}, quick()));
            ADD_FAILURE() << "started " << program.toStdString();
        } catch (const tolm::UserFacingError& error) {
            EXPECT_EQ(error.message(), "tool could not start.");
        }
    }
}

TEST(ProcessRunnerTest, MissingFolderMeansTheProgramCouldNotStart) {
    auto options = quick();
    // The program itself exists; the folder alone makes the start fail, and with the same
    // exception type as a missing program.
    options.directory = "/nonexistent/folder";
    EXPECT_THROW(runTask(ProcessRunner::run("/bin/sh", {"-c", "true"}, options)), tolm::UserFacingError);
}

TEST(ProcessRunnerTest, EachStreamKeepsTwoMebibytes) {
    Lines lines;
    auto options = quick();
    options.onLine = lines.callback();
    // 3 MiB on standard error; 2.5 MiB of short lines and one last line on standard output.
    const ProcessResult result =
        shell("head -c 3145728 /dev/zero | tr '\\0' e >&2; "
              "i=0; line=$(head -c 1023 /dev/zero | tr '\\0' o); "
              "while [ $i -lt 2560 ]; do echo \"$line\"; i=$((i+1)); done; echo last",
              options);
    // The child writes this stream first. If the runner stopped reading at the limit, the child
    // would block on a full pipe and not get to standard output.
    EXPECT_EQ(result.errorOutput, QString(ProcessRunner::outputLimit, u'e'));
    EXPECT_EQ(result.output.size(), ProcessRunner::outputLimit);
    const QStringList taken = lines.taken();
    // Each line is 1023 letters and a newline, so 2560 of them make 2,621,440 bytes, which is over
    // the limit. Lines past the kept output still reach the callback: 2560 + 1 = 2561.
    EXPECT_EQ(taken.size(), 2561);
    EXPECT_EQ(taken.last(), "last");
}

TEST(ProcessRunnerTest, OverlongLineNeverReachesTheCallback) {
    Lines lines;
    auto options = quick();
    options.onLine = lines.callback();
    // The first line is 512 KiB plus one byte. It is dropped whole, not handed over in pieces, and
    // the next line arrives intact.
    shell("head -c 524289 /dev/zero | tr '\\0' x; echo; echo short", options);
    EXPECT_EQ(lines.taken(), (QStringList{"short"}));
}

TEST(ProcessRunnerTest, InvalidUtf8IsReplaced) {
    // Octal 377 is the byte 0xFF, which cannot occur in UTF-8. It becomes one replacement
    // character, and its neighbours stay.
    EXPECT_EQ(shell("printf 'a\\377b'").output, QString("a") + QChar(0xFFFD) + "b");
}

TEST(ProcessRunnerTest, CancellationStopsTheChildAndStillReturnsItsResult) {
    std::stop_source cancel;
    auto options = quick();
    options.cancellation = cancel.get_token();
    // Cancelling from the callback ensures that the child has started and written its output
    // first. A started child gives a result with its signal and no timeout flag, not an exception.
    options.onLine = [&](const QString&) { cancel.request_stop(); };
    const ProcessResult result = shell("echo ready; exec sleep 5", options);
    EXPECT_EQ(result, (ProcessResult{SIGTERM, "ready\n", "", false}));
}

TEST(ProcessRunnerTest, AlreadyCancelledRunStartsNoChild) {
    tolm::testing::TemporaryFolder folder;
    std::stop_source cancel;
    cancel.request_stop();
    auto options = quick();
    options.cancellation = cancel.get_token();
    bool started = false;
    options.started = [&](const std::shared_ptr<RunningProcess>&) { started = true; };
    // touch would create this file, so its absence shows that the program did not run.
    const QString marker = folder.filePath("started");
    EXPECT_THROW(runTask(ProcessRunner::run("/usr/bin/touch", {marker}, options)), tolm::Cancelled);
    EXPECT_FALSE(started);
    EXPECT_FALSE(QFile::exists(marker));
}

TEST(ProcessRunnerTest, ChildStartsWithBrokenPipesAtTheirDefault) {
    // An ignored signal stays ignored across exec, so the child would inherit this setting unless
    // it is reset before the program starts.
    ProcessRunner::ignoreBrokenPipes();
    struct sigaction own {};
    ::sigaction(SIGPIPE, nullptr, &own);
    EXPECT_EQ(own.sa_handler, SIG_IGN);
    const QString ignored = shell("sed -n 's/^SigIgn:\t//p' /proc/self/status").output.trimmed();
    bool ok = false;
    const qulonglong mask = ignored.toULongLong(&ok, 16);
    ASSERT_TRUE(ok) << ignored.toStdString();
    // SigIgn is a hexadecimal mask in which signal n has bit n - 1. SIGPIPE is 13 on Linux, so the
    // bit tested is 0x1000.
    EXPECT_EQ(mask & (1ull << (SIGPIPE - 1)), 0u);
}

// The process runs: it exists and has not merely exited unreaped.
bool processRuns(pid_t process) {
    QFile stat(QString("/proc/%1/stat").arg(process));
    // A process that has ended and been reaped has no such file.
    if (!stat.open(QIODevice::ReadOnly)) {
        return false;
    }
    // "pid (name) state ...": the name may hold spaces, so read after its last ")".
    const QByteArray line = stat.readAll();
    // Two places after the bracket is the state letter: in "42 (a b) S" the last ")" is at 7 and
    // "S" at 9. "Z" marks a zombie, which has ended but is not yet reaped.
    return line.mid(line.lastIndexOf(')') + 2, 1) != "Z";
}

struct GroupStopRow {
    const char* name;
    const char* script;
    // How the run is stopped once the child has started its own child.
    enum class Stop { timeout, cancellation, handle } stop;
    // GoogleTest finds this by its name and prints the row's name instead of the raw bytes of the
    // struct.
    friend void PrintTo(const GroupStopRow& row, std::ostream* out) { *out << row.name; }
};

class ProcessGroupStop : public ::testing::TestWithParam<GroupStopRow> {};

TEST_P(ProcessGroupStop, LeavesNoProcessOfTheGroupRunning) {
    const GroupStopRow& row = GetParam();
    std::stop_source cancel;
    std::shared_ptr<RunningProcess> running;
    auto options = quick();
    options.killAfter = 300ms;
    options.cancellation = cancel.get_token();
    options.started = [&](const std::shared_ptr<RunningProcess>& process) { running = process; };
    if (row.stop == GroupStopRow::Stop::timeout) {
        options.timeout = 200ms;
    } else {
        // The first line is the grandchild's process id, so by the time it arrives the grandchild
        // exists and the stop has a whole group to end.
        options.onLine = [&](const QString&) {
            if (row.stop == GroupStopRow::Stop::cancellation) {
                cancel.request_stop();
            } else {
                running->stop(300ms);
            }
        };
    }
    // bash starts a sleep of its own, which keeps the output pipe open, and prints its process id.
    const ProcessResult result = runTask(ProcessRunner::run("/bin/bash", {"-c", row.script}, options));
    ASSERT_TRUE(running);
    EXPECT_EQ(result.timedOut, row.stop == GroupStopRow::Stop::timeout);
    const pid_t grandchild = result.output.section('\n', 0, 0).toInt();
    // toInt() gives 0 for unreadable text, and kill() with 0 would signal the test's own process
    // group.
    ASSERT_GT(grandchild, 0) << result.output.toStdString();
    // The run may return a little before the grandchild is gone, so poll for up to 3 s.
    EXPECT_TRUE(waitUntil([&] { return !processRuns(grandchild); }, 3000)) << "the grandchild still runs";
    // Clean up after a failure, or the long sleep would outlive the test.
    if (processRuns(grandchild)) {
        ::kill(grandchild, SIGKILL);
    }
}

// `wait` keeps bash alive until it is stopped. An ignored terminate signal is inherited by the
// sleep, so in the rows with a trap only a kill that reaches the whole group ends both processes.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProcessGroupStop,
    ::testing::Values(
        GroupStopRow{"TimeOut", "sleep 987654 & echo $!; wait", GroupStopRow::Stop::timeout},
        GroupStopRow{"TimeOutIgnoringTerminate", "trap '' TERM; sleep 987654 & echo $!; wait",
                     GroupStopRow::Stop::timeout},
        GroupStopRow{"Cancellation", "sleep 987654 & echo $!; wait", GroupStopRow::Stop::cancellation},
        GroupStopRow{"CancellationIgnoringTerminate", "trap '' TERM; sleep 987654 & echo $!; wait",
                     GroupStopRow::Stop::cancellation},
        GroupStopRow{"StopThroughTheHandle", "trap '' TERM; sleep 987654 & echo $!; wait",
                     GroupStopRow::Stop::handle}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
