#pragma once

#include <QtGlobal>

#include <functional>

namespace tolm {

// Whether a process id names a live process; injected wherever liveness is asked so tests decide it.
using LivenessTest = std::function<bool(qint32 pid)>;

namespace ProcessLiveness {

// Sends the null signal. A pid below 2 is never alive, so no signal reaches process 0, process 1 or a
// process group; a process of another user (EPERM) is alive.
bool isAlive(qint32 pid);

// The same decision over an injected sender that returns 0 or the errno of the failed signal.
bool isAliveUsing(qint32 pid, const std::function<int(qint32 pid, int signal)>& sendSignal);

} // namespace ProcessLiveness

} // namespace tolm
