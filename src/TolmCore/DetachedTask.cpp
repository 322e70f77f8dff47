/*
 * Starts a coroutine that awaits the given task and swallows whatever it throws.
 */
#include "TolmCore/DetachedTask.h"

namespace tolm {

void runDetached(QCoro::Task<> task) {
    // The task is a parameter, not a capture, so it lives in the coroutine's own frame; captures
    // would die with the temporary lambda at the first suspension.
    [](QCoro::Task<> running) -> QCoro::Task<> {
        try {
            co_await std::move(running);
        } catch (...) {
        }
    }(std::move(task));
}

} // namespace tolm
