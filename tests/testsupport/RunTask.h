#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

namespace tolm::testing {

// Runs a coroutine to its end on a nested event loop and returns its value or rethrows its exception.
// A task that has not finished after `timeoutMilliseconds` of real time aborts the test program: the
// coroutine still refers to this frame, so there is no safe way to go on.
template <typename T> T runTask(QCoro::Task<T> task, int timeoutMilliseconds = 20000) {
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    auto driver = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
                result = true;
            } else {
                result = co_await task;
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = driver();
    if (!done) {
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, &loop, &QEventLoop::quit);
        watchdog.start(timeoutMilliseconds);
        loop.exec();
        if (!done) {
            std::fprintf(stderr, "a task did not finish within %d ms\n", timeoutMilliseconds);
            std::abort();
        }
    }
    if (error) {
        std::rethrow_exception(error);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*result);
    }
}

// Processes events until the condition holds or the real-time limit passes; returns the condition.
template <typename Condition> bool waitUntil(Condition condition, int timeoutMilliseconds = 10000) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() > timeoutMilliseconds) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

} // namespace tolm::testing
