#pragma once

#include <QJsonValue>

#include <optional>

namespace tolm::JSONValue {

// Strict number readers: a JSON boolean is never a number.
std::optional<double> doubleValue(const QJsonValue& value);
// Integral numbers whose magnitude is below 2^53, the range in which a double is exact.
std::optional<qint64> integer(const QJsonValue& value);

} // namespace tolm::JSONValue
