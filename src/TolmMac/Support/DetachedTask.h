#pragma once

#include <qcoro/qcorotask.h>

#include <functional>

class QObject;

namespace tolm {

// Starts work that nobody awaits on behalf of `owner`. `work` is called at once and only while the owner
// lives; `finished` runs after the work ends, however it ends, and only while the owner still lives. A
// failure other than a cancellation is logged with its sentence and goes no further: work started here keeps
// the failures its user must see as its own state.
void runDetached(const QObject* owner, std::function<QCoro::Task<>()> work,
                 std::function<void()> finished = {});

} // namespace tolm
