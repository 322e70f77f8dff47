/*
 * Narrows a JSON number in two steps: integer() builds on doubleValue(), so non-numbers and
 * non-finite values are already gone when it tests for a whole number.
 */
#include "TolmCore/JSONValue.h"

#include <cmath>

namespace tolm::JSONValue {

std::optional<double> doubleValue(const QJsonValue& value) {
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const double number = value.toDouble();
    if (!std::isfinite(number)) {
        return std::nullopt;
    }
    return number;
}

std::optional<qint64> integer(const QJsonValue& value) {
    const auto number = doubleValue(value);
    constexpr double limit = 9007199254740992.0; // 2^53
    // 3.0 passes and 3.5 does not. 2^53 itself is refused because 2^53 + 1 rounds to the same
    // double. The bound also keeps the cast below within qint64.
    if (!number || std::trunc(*number) != *number || std::fabs(*number) >= limit) {
        return std::nullopt;
    }
    return static_cast<qint64>(*number);
}

} // namespace tolm::JSONValue
