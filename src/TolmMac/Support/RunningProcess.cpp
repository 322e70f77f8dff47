#include "TolmMac/Support/RunningProcess.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tolm {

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
    if (isRunning()) {
        signal(SIGTERM);
    }
    {
        const std::lock_guard lock(m_killLock);
        m_kills.push_back(std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(killAfter));
    }
    const uint64_t one = 1;
    if (m_wake >= 0) {
        [[maybe_unused]] const ssize_t ignored = ::write(m_wake, &one, sizeof one);
    }
}

void RunningProcess::signal(int number) const {
    ::syscall(SYS_pidfd_send_signal, m_pidfd, number, nullptr, 0);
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
