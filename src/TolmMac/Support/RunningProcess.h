#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace tolm {

// The handle of a started child program, shared by the runner, the caller and background threads.
// Every operation is safe from any thread. The child leads its own process group, and a stop signals the
// whole group, so that programs the child started cannot outlive it. The runner reaps the child only
// after its last signal, which keeps the group's id from being handed to anyone else while it is signalled.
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
    // Asks the child's process group to terminate (SIGTERM), and kills the group (SIGKILL) `killAfter`
    // later. Does nothing once the run has finished and released the child.
    void stop(Seconds killAfter);

    pid_t processIdentifier() const { return m_processIdentifier; }
    bool isRunning() const { return !m_exited.load(); }

private:
    friend class ProcessRun;
    using TimePoint = std::chrono::steady_clock::time_point;

    // Signals the child's process group, as long as the child has not been reaped.
    void signalGroup(int number);
    void markExited() { m_exited.store(true); }
    // The child's termination status once it has exited.
    std::optional<qint32> exitStatus();
    // Reaps the exited child; from then on no signal is sent.
    void release();
    void sendToGroup(int number) const;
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
    bool m_released = false;
};

} // namespace tolm
