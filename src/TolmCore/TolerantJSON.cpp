/*
 * Reads single JSON values leniently: a value of the wrong type gives nothing instead of an error,
 * which leaves the fallback to the caller.
 */
#include "TolmCore/TolerantJSON.h"

#include "TolmCore/JSONValue.h"

namespace tolm::TolerantJSON {

std::optional<QString> string(const QJsonValue& value) {
    if (!value.isString()) {
        return std::nullopt;
    }
    return value.toString();
}

std::optional<bool> flag(const QJsonValue& value) {
    if (value.isBool()) {
        return value.toBool();
    }
    // Other numbers, such as 2 or 0.5, are neither true nor false and count as missing.
    if (const auto number = JSONValue::doubleValue(value)) {
        if (*number == 1) {
            return true;
        }
        if (*number == 0) {
            return false;
        }
    }
    return std::nullopt;
}

} // namespace tolm::TolerantJSON
