#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Field readers of the service's JSON: a value of another JSON type, null included, counts as missing.
namespace tolm::TolerantJSON {

std::optional<QString> string(const QJsonValue& value);
inline std::optional<QString> string(const QJsonObject& object, QLatin1StringView key) {
    return string(object.value(key));
}

// A JSON boolean, or the numbers 1 and 0.
std::optional<bool> flag(const QJsonValue& value);
inline bool flag(const QJsonObject& object, QLatin1StringView key, bool fallback) {
    return flag(object.value(key)).value_or(fallback);
}

} // namespace tolm::TolerantJSON
