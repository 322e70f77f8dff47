/*
 * Probes a process with signal 0, which delivers nothing: isAlive supplies kill as the sender and
 * isAliveUsing judges the resulting errno, so ESRCH means not alive.
 */
#include "TolmCore/ProcessLiveness.h"

#include <cerrno>
#include <signal.h>

namespace tolm::ProcessLiveness {

bool isAliveUsing(qint32 pid, const std::function<int(qint32 pid, int signal)>& sendSignal) {
    if (pid < 2) {
        return false;
    }
    const int error = sendSignal(pid, 0);
    return error == 0 || error == EPERM;
}

bool isAlive(qint32 pid) {
    return isAliveUsing(pid,
                        [](qint32 target, int signal) { return ::kill(target, signal) == 0 ? 0 : errno; });
}

} // namespace tolm::ProcessLiveness
