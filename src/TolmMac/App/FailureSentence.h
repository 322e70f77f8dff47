#pragma once

#include <QString>

#include <exception>

namespace tolm {

// The sentence a failure carries, or `fallback` when it is not one of ours and says nothing usable.
QString failureSentence(const std::exception_ptr& failure, const QString& fallback);

} // namespace tolm
