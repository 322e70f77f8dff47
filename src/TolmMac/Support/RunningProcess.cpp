/*
 * Holds a started child through its pidfd: feeds its standard input, signals its process group and
 * collects its exit status. Two locks split the state: m_lock covers the input descriptor,
 * m_killLock covers signals, kill deadlines and reaping, so a write that blocks does not hold up
 * stop(). exitStatus() notices the exit without reaping, and release() reaps last.
 */
#include "TolmMac/Support/RunningProcess.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tolm {

namespace {

constexpr idtype_t pidfdIdType = static_cast<idtype_t>(3);

} // namespace

RunningProcess::RunningProcess(pid_t processIdentifier, int pidfd, int input)
    : m_processIdentifier(processIdentifier)
    , m_pidfd(pidfd)
    , m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    , m_input(input) {}

RunningProcess::~RunningProcess() {
    closeInput();
    ::close(m_pidfd);
    if (m_wake >= 0) {
        ::close(m_wake);
    }
}

void RunningProcess::write(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    const std::lock_guard lock(m_lock);
    if (m_inputClosed || !isRunning()) {
        return;
    }
    qsizetype written = 0;
    // One write may take only part of the bytes, so the rest goes in further rounds. m_lock stays
    // held throughout, so closeInput() cannot close the descriptor between them.
    while (written < bytes.size()) {
        const ssize_t count = ::write(m_input, bytes.constData() + written, size_t(bytes.size() - written));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return;
        }
        written += count;
    }
}

void RunningProcess::closeInput() {
    const std::lock_guard lock(m_lock);
    if (m_inputClosed) {
        return;
    }
    m_inputClosed = true;
    ::close(m_input);
}

void RunningProcess::stop(Seconds killAfter) {
    {
        // The signal and its kill deadline share one lock, so release() cannot reap the child
        // between them.
        const std::lock_guard lock(m_killLock);
        if (m_released) {
            return;
        }
        sendToGroup(SIGTERM);
        m_kills.push_back(std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(killAfter));
    }
    // Makes the wake descriptor readable, so a thread polling it can fetch the new deadline from
    // nextKill().
    const uint64_t one = 1;
    if (m_wake >= 0) {
        [[maybe_unused]] const ssize_t ignored = ::write(m_wake, &one, sizeof one);
    }
}

void RunningProcess::signalGroup(int number) {
    const std::lock_guard lock(m_killLock);
    if (!m_released) {
        sendToGroup(number);
    }
}

void RunningProcess::sendToGroup(int number) const {
    // The group id is the child's own process id, still held by the unreaped child.
    if (::kill(-m_processIdentifier, number) != 0) {
        ::syscall(SYS_pidfd_send_signal, m_pidfd, number, nullptr, 0);
    }
}

std::optional<qint32> RunningProcess::exitStatus() {
    siginfo_t information{};
    // Left unreaped: the child's id keeps naming its group until `release()`.
    if (::waitid(pidfdIdType, id_t(m_pidfd), &information, WEXITED | WNOHANG | WNOWAIT) != 0) {
        if (errno == EINTR) {
            return std::nullopt;
        }
        // Reaped elsewhere: the child is gone, its status is lost and its id may already be another's.
        {
            const std::lock_guard lock(m_killLock);
            m_released = true;
        }
        markExited();
        return -1;
    }
    // With WNOHANG, waitid also succeeds while the child still runs; a zero si_pid marks that
    // case.
    if (information.si_pid == 0) {
        return std::nullopt;
    }
    markExited();
    // The exit code, or the signal number when a signal ended the child: exit(3) gives 3, SIGKILL
    // gives 9.
    return information.si_status;
}

void RunningProcess::release() {
    const std::lock_guard lock(m_killLock);
    if (m_released) {
        return;
    }
    // Set before the wait frees the id, under the lock that signalling takes. Without WNOHANG the
    // wait below blocks until the child has exited.
    m_released = true;
    siginfo_t information{};
    while (::waitid(pidfdIdType, id_t(m_pidfd), &information, WEXITED) != 0 && errno == EINTR) {
    }
}

std::optional<RunningProcess::TimePoint> RunningProcess::nextKill() {
    const std::lock_guard lock(m_killLock);
    if (m_kills.empty()) {
        return std::nullopt;
    }
    return *std::min_element(m_kills.begin(), m_kills.end());
}

bool RunningProcess::takeDueKills(TimePoint now) {
    const std::lock_guard lock(m_killLock);
    const auto due =
        std::remove_if(m_kills.begin(), m_kills.end(), [now](TimePoint at) { return at <= now; });
    const bool any = due != m_kills.end();
    m_kills.erase(due, m_kills.end());
    return any;
}

} // namespace tolm
