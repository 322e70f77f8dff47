#pragma once

#include "testsupport/RunTask.h"

#include <optional>
#include <utility>

namespace tolm::testing {

// Runs the task to its end and returns the error of type E it throws, or nothing when it throws none.
template <typename E, typename T> std::optional<E> thrownBy(QCoro::Task<T> task) {
    try {
        runTask(std::move(task));
    } catch (const E& error) {
        return error;
    }
    return std::nullopt;
}

} // namespace tolm::testing
