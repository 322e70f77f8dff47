/*
 * Starts child programs with `posix_spawn` and lets a coroutine await the outcome. `run` passes
 * the pipe ends to a `ProcessRun`, whose detached thread polls the pipes, the exit and the
 * deadlines until the run is over. Output lines and the final result return through a shared
 * `Delivery` as queued calls, so the awaiting thread needs a running event loop. The lock in
 * `Delivery` covers receiver, result and coroutine handle. If the coroutine is destroyed early,
 * its guard clears the receiver and stops the child, while the thread ends on its own.
 */
#include "TolmMac/Support/ProcessRunner.h"

#include "TolmCore/Error.h"
#include "TolmCore/LineBuffer.h"
#include "TolmMac/Support/UserFacingError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>

#include <cerrno>
#include <coroutine>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tolm {

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t readChunk = 64 * 1024;

// The hand-over of the result from the run's thread to the awaiting coroutine's thread.
struct Delivery {
    std::mutex lock;
    // Lives on the awaiting thread; cleared before it is deleted.
    QObject* receiver = nullptr;
    // Set once by `finish`. It stays engaged after the value is moved out, so the guard still sees
    // that the run ended.
    std::optional<ProcessResult> result;
    std::coroutine_handle<> waiting;

    // Runs `work` on the awaiting thread, after everything handed over before it; nothing once the
    // awaiting coroutine is gone. Called with `lock` held.
    void post(std::function<void()> work) const {
        // The guard clears `receiver` under the same lock, so the object can't be deleted between
        // this check and the post. Calls still queued when it is deleted are dropped by Qt.
        if (receiver) {
            QMetaObject::invokeMethod(receiver, std::move(work), Qt::QueuedConnection);
        }
    }
};

class ResultAwaiter {
public:
    explicit ResultAwaiter(std::shared_ptr<Delivery> delivery)
        : m_delivery(std::move(delivery)) {}

    bool await_ready() const noexcept { return false; }
    // A result that is already there is still taken through the queue, after the lines handed over
    // before it.
    void await_suspend(std::coroutine_handle<> handle) {
        // Result and waiter can appear in either order. Under the lock, whichever side comes
        // second sees the other and posts the resume, so the coroutine is resumed exactly once.
        const std::lock_guard lock(m_delivery->lock);
        m_delivery->waiting = handle;
        if (m_delivery->result) {
            m_delivery->post([handle] { handle.resume(); });
        }
    }
    ProcessResult await_resume() {
        const std::lock_guard lock(m_delivery->lock);
        return std::move(*m_delivery->result);
    }

private:
    std::shared_ptr<Delivery> m_delivery;
};

// Owned by the coroutine's frame: when the frame goes away before the result (the task was destroyed),
// nothing is resumed any more and the child is stopped.
class DeliveryGuard {
public:
    DeliveryGuard(std::shared_ptr<Delivery> delivery, RunningProcess::Seconds killAfter)
        : m_delivery(std::move(delivery))
        , m_receiver(std::make_unique<QObject>())
        , m_killAfter(killAfter) {
        // No lock is needed yet, as the run's thread starts later. The receiver is created on the
        // awaiting thread, and so queued calls run there.
        m_delivery->receiver = m_receiver.get();
    }
    // The lock is released before `stop` is called. The receiver is deleted after this body, and a
    // resume already queued for the vanished frame goes with it.
    ~DeliveryGuard() {
        bool finished = false;
        {
            const std::lock_guard lock(m_delivery->lock);
            m_delivery->receiver = nullptr;
            finished = m_delivery->result.has_value();
        }
        if (!finished && process) {
            process->stop(m_killAfter);
        }
    }
    DeliveryGuard(const DeliveryGuard&) = delete;
    DeliveryGuard& operator=(const DeliveryGuard&) = delete;

    // Empty until `run` has created the handle; the destructor then has nothing to stop.
    std::shared_ptr<RunningProcess> process;

private:
    std::shared_ptr<Delivery> m_delivery;
    std::unique_ptr<QObject> m_receiver;
    RunningProcess::Seconds m_killAfter;
};

// A negative span counts as zero, which makes the deadline due at once.
Clock::duration toDuration(RunningProcess::Seconds seconds) {
    return std::chrono::duration_cast<Clock::duration>(std::max(seconds, RunningProcess::Seconds(0)));
}

// Keeps the beginning: with room for 10 bytes and 64 on offer, 10 are stored. The callers have
// read the rest from the pipe anyway, so a talkative child doesn't block on a full one.
void appendCapped(QByteArray& buffer, const char* bytes, qsizetype count) {
    const qsizetype room = ProcessRunner::outputLimit - buffer.size();
    if (room > 0) {
        buffer.append(bytes, std::min(room, count));
    }
}

// The parent's side of a started child. `input` and `pidfd` go to the `RunningProcess`, while
// `ProcessRun` closes `output` and `errors`.
struct Spawned {
    pid_t processIdentifier;
    int pidfd;
    int input;
    int output;
    int errors;
};

// Frees the spawn settings on every way out of `spawn`, as `SpawnAttributes` does for the
// attributes.
class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&m_actions); }
    ~FileActions() { posix_spawn_file_actions_destroy(&m_actions); }
    posix_spawn_file_actions_t* get() { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
};

class SpawnAttributes {
public:
    SpawnAttributes() { posix_spawnattr_init(&m_attributes); }
    ~SpawnAttributes() { posix_spawnattr_destroy(&m_attributes); }
    posix_spawnattr_t* get() { return &m_attributes; }

private:
    posix_spawnattr_t m_attributes;
};

// Negative entries are skipped, so pipes that were never opened can be passed along.
void closeAll(std::initializer_list<int> descriptors) {
    for (const int descriptor : descriptors) {
        if (descriptor >= 0) {
            ::close(descriptor);
        }
    }
}

std::optional<Spawned> spawn(const QString& executable, const QStringList& arguments,
                             const ProcessRunner::Options& options) {
    // `posix_spawn` doesn't search PATH, and a relative path would depend on the working
    // directory, which the options may change for the child.
    if (!QDir::isAbsolutePath(executable)) {
        return std::nullopt;
    }
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    int errors[2] = {-1, -1};
    // Close-on-exec keeps these ends out of other children started meanwhile, which would
    // otherwise hold a pipe open and delay its end. The copies made by dup2 in the child don't
    // carry the flag.
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0 ||
        ::pipe2(errors, O_CLOEXEC) != 0) {
        closeAll({input[0], input[1], output[0], output[1], errors[0], errors[1]});
        return std::nullopt;
    }

    FileActions actions;
    posix_spawn_file_actions_adddup2(actions.get(), input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(actions.get(), output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(actions.get(), errors[1], STDERR_FILENO);
    const QByteArray directory = options.directory ? QFile::encodeName(*options.directory) : QByteArray();
    if (options.directory) {
        posix_spawn_file_actions_addchdir_np(actions.get(), directory.constData());
    }

    // The application ignores SIGPIPE; the child starts with every signal at its default and none blocked.
    SpawnAttributes attributes;
    sigset_t signals;
    sigfillset(&signals);
    // The system lets nobody change the action of these two signals.
    sigdelset(&signals, SIGKILL);
    sigdelset(&signals, SIGSTOP);
    posix_spawnattr_setsigdefault(attributes.get(), &signals);
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(attributes.get(), &signals);
    // Its own process group, so that a stop reaches whatever it starts.
    posix_spawnattr_setpgroup(attributes.get(), 0);
    posix_spawnattr_setflags(attributes.get(),
                             POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    const QByteArray path = QFile::encodeName(executable);
    // `argv` and `envp` hold bare pointers into these byte arrays, which must stay alive and
    // unchanged until `posix_spawn` returns. The path doubles as the program's first argument.
    std::vector<QByteArray> argumentBytes{path};
    for (const QString& argument : arguments) {
        argumentBytes.push_back(argument.toUtf8());
    }
    // This is the child's entire environment: nothing is inherited from the application, and an
    // empty map gives an empty environment.
    std::vector<QByteArray> environmentBytes;
    for (auto entry = options.environment.constBegin(); entry != options.environment.constEnd(); ++entry) {
        environmentBytes.push_back(entry.key().toUtf8() + '=' + entry.value().toUtf8());
    }
    std::vector<char*> argv;
    for (QByteArray& argument : argumentBytes) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (QByteArray& variable : environmentBytes) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);

    pid_t processIdentifier = -1;
    const int spawnError = ::posix_spawn(&processIdentifier, path.constData(), actions.get(),
                                         attributes.get(), argv.data(), envp.data());
    // The child has its own copies. If the parent kept the write ends open, its reads would never
    // see the end of the output.
    closeAll({input[0], output[1], errors[1]});
    // `posix_spawn` returns the error number itself and doesn't report through `errno`.
    if (spawnError != 0) {
        closeAll({input[1], output[0], errors[0]});
        return std::nullopt;
    }
    // This descriptor becomes readable when the child exits, so one `poll` can wait for the exit
    // along with the pipes.
    const int pidfd = int(::syscall(SYS_pidfd_open, processIdentifier, 0));
    if (pidfd < 0) {
        // Not yet reaped, so the id is still this child's.
        ::kill(processIdentifier, SIGKILL);
        ::waitpid(processIdentifier, nullptr, 0);
        closeAll({input[1], output[0], errors[0]});
        return std::nullopt;
    }
    ::fcntl(output[0], F_SETFL, ::fcntl(output[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(errors[0], F_SETFL, ::fcntl(errors[0], F_GETFL) | O_NONBLOCK);
    return Spawned{processIdentifier, pidfd, input[1], output[0], errors[0]};
}

} // namespace

// One started run: its thread watches both output pipes, the child's exit, the time-out, scheduled kills
// and the pipe grace, and finishes the run exactly once.
class ProcessRun {
public:
    // The options are copied and not referenced, because they live in the coroutine's frame, which
    // may be gone while the thread still runs.
    ProcessRun(std::shared_ptr<RunningProcess> process, const Spawned& spawned,
               const ProcessRunner::Options& options, std::shared_ptr<Delivery> delivery)
        : m_process(std::move(process))
        , m_output(spawned.output)
        , m_errors(spawned.errors)
        , m_pidfd(spawned.pidfd)
        , m_timeout(toDuration(options.timeout))
        , m_killAfter(options.killAfter)
        , m_pipeGrace(toDuration(options.pipeGrace))
        , m_onLine(options.onLine)
        , m_lines(ProcessRunner::lineLimit)
        , m_delivery(std::move(delivery)) {}

    ~ProcessRun() { closeAll({m_output, m_errors}); }

    // The loop ends when the exit status is known and both pipes are closed, or when the grace
    // after the exit is over. That grace exists because a program started by the child may keep
    // the pipes open long after the child itself has gone.
    void watch() {
        std::optional<Clock::time_point> timeoutAt = Clock::now() + m_timeout;
        std::optional<Clock::time_point> graceAt;
        std::optional<qint32> status;
        while (true) {
            // Built anew each round, because a finished descriptor must drop out: an exited
            // child's pidfd stays readable and would make `poll` return at once over and over.
            std::vector<pollfd> descriptors;
            const auto watchFor = [&](int descriptor) { descriptors.push_back({descriptor, POLLIN, 0}); };
            watchFor(m_process->wakeDescriptor());
            if (m_output >= 0) {
                watchFor(m_output);
            }
            if (m_errors >= 0) {
                watchFor(m_errors);
            }
            if (!status) {
                watchFor(m_pidfd);
            }

            // The wait runs to the earliest deadline: with a time-out in 30 s and a kill due in 5
            // s, it is 5,000 ms. Without a deadline it stays -1 and a descriptor has to end it.
            std::optional<Clock::time_point> next = timeoutAt;
            const auto consider = [&](std::optional<Clock::time_point> at) {
                if (at && (!next || *at < *next)) {
                    next = at;
                }
            };
            consider(graceAt);
            consider(m_process->nextKill());
            int wait = -1;
            if (next) {
                // Rounded up, since 0.4 ms cut to 0 would spin until the deadline is reached.
                const auto remaining =
                    std::chrono::ceil<std::chrono::milliseconds>(*next - Clock::now()).count();
                wait = int(std::clamp<long long>(remaining, 0, 60'000));
            }
            if (::poll(descriptors.data(), descriptors.size(), wait) < 0) {
                // After a failed `poll`, for instance one broken off by a signal, the results mean
                // nothing. They are cleared and the deadlines are still checked.
                for (pollfd& descriptor : descriptors) {
                    descriptor.revents = 0;
                }
            }

            for (const pollfd& descriptor : descriptors) {
                if (descriptor.revents == 0) {
                    continue;
                }
                if (descriptor.fd == m_output) {
                    readFrom(m_output, true);
                } else if (descriptor.fd == m_errors) {
                    readFrom(m_errors, false);
                } else if (descriptor.fd == m_process->wakeDescriptor()) {
                    uint64_t count = 0;
                    // Empties the wake descriptor, which would otherwise end each following `poll`
                    // at once. The next round then asks for the kill schedule again.
                    [[maybe_unused]] const ssize_t ignored = ::read(descriptor.fd, &count, sizeof count);
                } else if (descriptor.fd == m_pidfd) {
                    status = m_process->exitStatus();
                    if (status) {
                        // From here on the run can't time out any more, even while its pipes are
                        // still open; the grace takes over as the limit.
                        timeoutAt.reset();
                        graceAt = Clock::now() + m_pipeGrace;
                    }
                }
            }
            const auto now = Clock::now();
            // Checked before the time-out, so a run that completes in the same round is not
            // reported as timed out.
            if (status && (m_output < 0 && m_errors < 0)) {
                break;
            }
            if (graceAt && now >= *graceAt) {
                break;
            }
            if (timeoutAt && now >= *timeoutAt) {
                // Cleared so that it fires once. The loop goes on after the stop, because the
                // result still needs the exit status.
                timeoutAt.reset();
                m_timedOut = true;
                m_process->stop(m_killAfter);
            }
            if (m_process->takeDueKills(Clock::now())) {
                m_process->signalGroup(SIGKILL);
            }
        }
        // `graceAt` is set together with `status`, so both ways out of the loop have a status
        // here. The result goes out before the remaining kills, and the coroutine doesn't wait for
        // them.
        finish(*status);
        // Programs the child started may outlive it; a stop still owes them its kill.
        killGroupWhenDue();
        // Comes last, because `killGroupWhenDue` still signals through the handle.
        m_process->release();
    }

private:
    // Asks for the schedule each round and returns once no kill is left. A wake-up cuts the wait
    // short, so a changed schedule takes effect, and a single wait lasts 60 s at most.
    void killGroupWhenDue() {
        while (const auto next = m_process->nextKill()) {
            const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(*next - Clock::now()).count();
            pollfd wake{m_process->wakeDescriptor(), POLLIN, 0};
            if (remaining > 0 && ::poll(&wake, 1, int(std::min<long long>(remaining, 60'000))) > 0) {
                uint64_t count = 0;
                [[maybe_unused]] const ssize_t ignored = ::read(wake.fd, &count, sizeof count);
            }
            if (m_process->takeDueKills(Clock::now())) {
                m_process->signalGroup(SIGKILL);
            }
        }
    }

    // Reads one chunk per call and leaves any remainder to the next `poll`. The descriptor is
    // passed by reference so that closing it also sets the member to -1, which takes it out of the
    // watch.
    void readFrom(int& descriptor, bool isOutput) {
        char buffer[readChunk];
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
            return;
        }
        // Zero means that the last write end was closed; an error other than the two above is
        // treated as the end too.
        if (count <= 0) {
            ::close(descriptor);
            descriptor = -1;
            return;
        }
        if (!isOutput) {
            appendCapped(m_errorBytes, buffer, count);
            return;
        }
        // The cap limits the stored output alone; lines are still split and handed over beyond it.
        appendCapped(m_outputBytes, buffer, count);
        for (const QString& line : m_lines.append(QByteArrayView(buffer, count))) {
            handOver(line);
        }
    }

    void handOver(const QString& line) {
        if (!m_onLine) {
            return;
        }
        // The closure carries its own copies of callback and line, since it may run after this
        // object is gone.
        const std::lock_guard lock(m_delivery->lock);
        m_delivery->post([onLine = m_onLine, line] { onLine(line); });
    }

    // The order is visible to the caller: an unterminated last line is queued before the result is
    // published, so all line callbacks run before the coroutine resumes.
    void finish(qint32 status) {
        closeAll({m_output, m_errors});
        m_output = -1;
        m_errors = -1;
        if (const auto last = m_lines.finish()) {
            handOver(*last);
        }
        m_process->closeInput();

        const std::lock_guard lock(m_delivery->lock);
        m_delivery->result = ProcessResult{status, QString::fromUtf8(m_outputBytes),
                                           QString::fromUtf8(m_errorBytes), m_timedOut};
        // If nobody waits yet, `await_suspend` finds the stored result later and posts the resume
        // itself.
        if (m_delivery->waiting) {
            m_delivery->post([waiting = m_delivery->waiting] { waiting.resume(); });
        }
    }

    std::shared_ptr<RunningProcess> m_process;
    int m_output;
    int m_errors;
    const int m_pidfd;
    const Clock::duration m_timeout;
    const RunningProcess::Seconds m_killAfter;
    const Clock::duration m_pipeGrace;
    const std::function<void(const QString&)> m_onLine;
    LineBuffer m_lines;
    QByteArray m_outputBytes;
    QByteArray m_errorBytes;
    bool m_timedOut = false;
    std::shared_ptr<Delivery> m_delivery;
};

// Applies to the whole process. Writing to a child that has closed its input then fails with an
// error and doesn't end the application.
void ProcessRunner::ignoreBrokenPipes() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_handler = SIG_IGN;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGPIPE, &action, nullptr);
    });
}

QCoro::Task<ProcessResult> ProcessRunner::run(QString executable, QStringList arguments, Options options) {
    ignoreBrokenPipes();
    // Cancelled before the start, the call throws and no child exists. A later cancellation stops
    // the child, and the result is returned as usual.
    if (options.cancellation.stop_requested()) {
        throw Cancelled();
    }
    const auto spawned = spawn(executable, arguments, options);
    if (!spawned) {
        throw UserFacingError(QFileInfo(executable).fileName() + QStringLiteral(" could not start."));
    }

    auto delivery = std::make_shared<Delivery>();
    // Exists before the handle and the thread, so that the frame's end is covered from here on.
    // Declared ahead of `onCancel`, it is destroyed after it.
    DeliveryGuard guard(delivery, options.killAfter);
    auto process =
        std::make_shared<RunningProcess>(spawned->processIdentifier, spawned->pidfd, spawned->input);
    guard.process = process;
    // The child then reads end of file from its input at once. Otherwise the handle passed to
    // `started` gives the caller access to the open input.
    if (!options.keepInputOpen) {
        process->closeInput();
    }
    // Runs on whichever thread requests the stop, or right here if that has already happened. It
    // holds its own share of the process.
    const std::stop_callback onCancel(options.cancellation,
                                      [process, killAfter = options.killAfter] { process->stop(killAfter); });
    auto run = std::make_shared<ProcessRun>(process, *spawned, options, delivery);
    // The thread shares ownership of the run, which therefore outlives this coroutine if its task
    // is destroyed.
    std::thread([run] { run->watch(); }).detach();
    if (options.started) {
        // Called before the coroutine waits. The child may have ended by then, in which case
        // `Delivery` keeps the result.
        options.started(process);
    }
    co_return co_await ResultAwaiter(delivery);
}

} // namespace tolm
