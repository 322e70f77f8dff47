#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace tolm {

// The handle of a started child program, shared by the runner, the caller and background threads.
// Every operation is safe from any thread. Signals go through a pidfd, so a process id that the system
// has handed to another process after this child ended is never hit.
class RunningProcess {
public:
    using Seconds = std::chrono::duration<double>;

    // Takes ownership of the pidfd and the writing end of the child's standard input.
    RunningProcess(pid_t processIdentifier, int pidfd, int input);
    ~RunningProcess();
    RunningProcess(const RunningProcess&) = delete;
    RunningProcess& operator=(const RunningProcess&) = delete;

    // Writes the text's UTF-8 bytes to the child's standard input while the child runs and the input is
    // open; otherwise, or when the write fails, nothing happens.
    void write(const QString& text);
    // Closes the child's standard input; harmless when already closed.
    void closeInput();
    // Asks a running child to terminate (SIGTERM), and kills it (SIGKILL) when it still runs `killAfter`
    // later.
    void stop(Seconds killAfter);

    pid_t processIdentifier() const { return m_processIdentifier; }
    bool isRunning() const { return !m_exited.load(); }

private:
    friend class ProcessRun;
    using TimePoint = std::chrono::steady_clock::time_point;

    void signal(int number) const;
    void markExited() { m_exited.store(true); }
    int wakeDescriptor() const { return m_wake; }
    std::optional<TimePoint> nextKill();
    // True when a scheduled kill is due; due kills are forgotten.
    bool takeDueKills(TimePoint now);

    const pid_t m_processIdentifier;
    const int m_pidfd;
    const int m_wake;
    std::atomic<bool> m_exited{false};

    std::mutex m_lock;
    int m_input;
    bool m_inputClosed = false;

    std::mutex m_killLock;
    std::vector<TimePoint> m_kills;
};

} // namespace tolm
