#pragma once

#include <qcoro/qcorotask.h>

#include <functional>

namespace tolm {

class AppModel;

// Runs a model call that nobody awaits; the call reports its own failures as model state, and nothing runs
// once the model is gone.
void startDetachedModelCall(AppModel& model, std::function<QCoro::Task<>(AppModel&)> call);

} // namespace tolm
