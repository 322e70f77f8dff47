#pragma once

#include <QString>

#include <exception>

namespace tolm::Failure {

// The sentence `failure` carries when it is an `Error`; `fallback` for any other failure and for an empty
// sentence.
QString sentence(const std::exception_ptr& failure, const QString& fallback);
// The failure is a `Cancelled`.
bool isCancellation(const std::exception_ptr& failure);

} // namespace tolm::Failure
