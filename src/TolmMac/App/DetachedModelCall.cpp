/*
 * Starts a coroutine on the model without waiting for it, and logs an exception that escapes it
 * instead of passing it to the caller.
 */
#include "TolmMac/App/DetachedModelCall.h"

#include "TolmMac/App/AppModel.h"
#include "TolmMac/Support/Log.h"

#include <QPointer>

namespace tolm {

void startDetachedModelCall(AppModel& model, std::function<QCoro::Task<>(AppModel&)> call) {
    // The model pointer and the call are parameters, not captures: parameters are copied into the
    // coroutine frame, while captures would die with this temporary lambda at the first
    // suspension.
    [](QPointer<AppModel> model, std::function<QCoro::Task<>(AppModel&)> call) -> QCoro::Task<> {
        try {
            if (model) {
                co_await call(*model);
            }
        } catch (...) {
            qCWarning(Log::app(), "model call failed");
        }
    }(QPointer<AppModel>(&model), std::move(call));
}

} // namespace tolm
