#pragma once

#include <qcoro/qcorotask.h>

namespace tolm {

// Runs a task nobody awaits, for controls whose operation keeps its failures as its own state; what the task
// throws is dropped here rather than lost inside the coroutine machinery.
void runDetached(QCoro::Task<> task);

} // namespace tolm
