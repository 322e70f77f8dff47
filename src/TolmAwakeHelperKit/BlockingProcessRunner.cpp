/*
 * Spawns a child with its standard output on a pipe, then alternates between emptying the pipe,
 * looking for the child's end and sleeping in poll until one of them has news or the time is up.
 * The child's end is watched through a pidfd where the kernel offers one, and otherwise by looking
 * every few milliseconds. waitForExit() is the usual place where the child is reaped; until then
 * its process id stays reserved, which is what makes killing it by id sound.
 */
#include "TolmAwakeHelperKit/BlockingProcessRunner.h"

#include "TolmAwakeHelperKit/HelperCommandError.h"
#include "TolmCore/FileDescriptor.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tolm {

namespace {

// Made as a raw system call; it returns -1 when the kernel does not support it, and the callers
// then fall back to the process id.
int pidfdOpen(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

int pidfdSendSignal(int pidfd, int signal) {
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

// Reads what the pipe holds now, keeping bytes under the cap; false once the pipe reached its end.
bool drain(int fd, QByteArray& kept) {
    char buffer[8192];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count > 0) {
            // Past the cap the loop keeps reading but drops the bytes. With 262000 bytes kept and
            // 8192 read, room is 144, so 144 are added and the rest is lost.
            const qsizetype room = BlockingProcessRunner::outputCap - kept.size();
            if (room > 0) {
                kept.append(buffer, std::min<qsizetype>(room, count));
            }
            continue;
        }
        if (count == 0) {
            return false;
        }
        if (errno == EINTR) {
            continue;
        }
        // EAGAIN means the pipe is empty for now but still open for writing; any other error is
        // treated like its end.
        return errno == EAGAIN || errno == EWOULDBLOCK ? true : false;
    }
}

// An exit with status 3 gives 3, and a child killed by SIGKILL, signal 9, gives 137.
int statusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) {
        return WEXITSTATUS(waitStatus);
    }
    if (WIFSIGNALED(waitStatus)) {
        return 128 + WTERMSIG(waitStatus);
    }
    return -1;
}

// Waits for the child's end on its pidfd (or on its unreaped process id when the kernel has no pidfds).
bool waitForExit(pid_t pid, int pidfd, int timeoutMilliseconds, int& waitStatus) {
    // The time-out applies only with a pidfd; without one this is a single look that does not
    // block.
    if (pidfd >= 0) {
        pollfd entry{pidfd, POLLIN, 0};
        int ready = 0;
        do {
            ready = ::poll(&entry, 1, timeoutMilliseconds);
        } while (ready < 0 && errno == EINTR);
        if (ready <= 0) {
            return false;
        }
    }
    pid_t reaped = 0;
    do {
        // Once the pidfd is readable the child has ended, so the blocking wait returns at once.
        // Without that knowledge WNOHANG is needed.
        reaped = ::waitpid(pid, &waitStatus, pidfd >= 0 ? 0 : WNOHANG);
    } while (reaped < 0 && errno == EINTR);
    // After true the child is reaped and its id may be reused, so it must not be signalled any
    // more.
    return reaped == pid;
}

} // namespace

BlockingProcessRunner::Result
BlockingProcessRunner::run(const QString& executable, const QStringList& arguments, double timeoutSeconds) {
    int pipeEnds[2];
    // Close-on-exec keeps both pipe ends out of the child; the copy made for its standard output
    // does not inherit the flag.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        throw HelperCommandError(QStringLiteral("Could not configure pmset output."));
    }
    FileDescriptor readEnd(pipeEnds[0]);
    FileDescriptor writeEnd(pipeEnds[1]);
    // Without this, drain() would block on an empty pipe and the time-out could not be kept.
    if (::fcntl(readEnd.get(), F_SETFL, O_NONBLOCK) != 0) {
        throw HelperCommandError(QStringLiteral("Could not configure pmset output."));
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    // The daemon blocks its stop signals; the child starts with a clean mask and default handlers.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGTERM, SIGINT, SIGPIPE, SIGCHLD, SIGHUP}) {
        sigaddset(&defaults, signal);
    }
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const QByteArray path = executable.toLocal8Bit();
    std::vector<QByteArray> argumentBytes;
    argumentBytes.push_back(path);
    for (const QString& argument : arguments) {
        argumentBytes.push_back(argument.toLocal8Bit());
    }
    std::vector<char*> argv;
    // The pointers refer into argumentBytes, so they are taken once the list is complete, and it
    // has to live until the spawn.
    for (QByteArray& argument : argumentBytes) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    char pathVariable[] = "PATH=/usr/bin:/bin:/usr/sbin:/sbin";
    char* environment[] = {pathVariable, nullptr};

    pid_t pid = 0;
    const int spawnError =
        ::posix_spawn(&pid, path.constData(), &actions, &attributes, argv.data(), environment);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawnError != 0) {
        throw HelperCommandError(QStringLiteral("pmset could not be started: %1.")
                                     .arg(QString::fromLocal8Bit(std::strerror(spawnError))));
    }
    // While the parent held a write end open, the pipe would never report its end.
    writeEnd.reset();
    // The child stays unreaped until waitpid below, so its process id cannot be reused before this.
    FileDescriptor pidfd(pidfdOpen(pid));

    QByteArray kept;
    bool pipeOpen = true;
    QElapsedTimer elapsed;
    elapsed.start();
    const qint64 timeoutMilliseconds = static_cast<qint64>(timeoutSeconds * 1000);
    for (;;) {
        if (pipeOpen) {
            pipeOpen = drain(readEnd.get(), kept);
        }
        int waitStatus = 0;
        if (waitForExit(pid, pidfd.get(), 0, waitStatus)) {
            // Picks up what the child wrote between the last drain and its exit. It takes only
            // what is there now, so a descendant holding the pipe open cannot stall the caller.
            if (pipeOpen) {
                drain(readEnd.get(), kept);
            }
            return Result{statusOf(waitStatus), QString::fromUtf8(kept)};
        }
        // Checked after the look for the child's end, so a child that finishes right at the limit
        // still returns its result.
        const qint64 remaining = timeoutMilliseconds - elapsed.elapsed();
        if (remaining <= 0) {
            break;
        }
        std::vector<pollfd> watched;
        if (pidfd.get() >= 0) {
            watched.push_back({pidfd.get(), POLLIN, 0});
        }
        // A pipe that reached its end would make poll return at once every time, turning the loop
        // into a busy one.
        if (pipeOpen) {
            watched.push_back({readEnd.get(), POLLIN, 0});
        }
        // Without a pidfd, look again for the child's end every 10 ms.
        const int wait = pidfd.get() >= 0 ? static_cast<int>(std::min<qint64>(remaining, 60000))
                                          : static_cast<int>(std::min<qint64>(remaining, 10));
        if (watched.empty()) {
            ::usleep(static_cast<useconds_t>(wait) * 1000);
        } else if (::poll(watched.data(), watched.size(), wait) < 0 && errno != EINTR) {
            ::usleep(10000);
        }
    }

    if (pidfd.get() >= 0) {
        pidfdSendSignal(pidfd.get(), SIGKILL);
    } else {
        ::kill(pid, SIGKILL); // still unreaped, so the id is still this child's
    }
    int waitStatus = 0;
    // Reaps the killed child so that it does not stay a zombie. Without a pidfd the first look
    // does not wait, so a second one follows after 100 ms.
    if (!waitForExit(pid, pidfd.get(), 1000, waitStatus) && pidfd.get() < 0) {
        ::usleep(100000);
        ::waitpid(pid, &waitStatus, WNOHANG);
    }
    throw HelperCommandError(QStringLiteral("pmset did not finish in time."));
}

} // namespace tolm
