/*
 * Reads typed values out of JSON objects and throws DecodingError at the first one that does not
 * fit. Keyed readers first fetch the member through required() or optional(), which settle absence
 * and null, and then check its type. No state is kept between calls, so a returned value has
 * already passed its checks.
 */
#include "TolmCore/StrictJSON.h"

#include "TolmCore/DecodingError.h"
#include "TolmCore/JSONValue.h"

namespace tolm::StrictJSON {

namespace {

// Being noreturn lets callers use the value straight after the check. Both arguments go into one
// arg() call, so a "%2" inside a key is not replaced in turn.
[[noreturn]] void fail(const QString& key, const char* problem) {
    throw DecodingError(QStringLiteral("The value for \"%1\" %2.").arg(key, QLatin1String(problem)));
}

QJsonValue required(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    // Null counts as missing, so {"a":null} reports "is missing" and not a wrong type.
    if (value.isUndefined() || value.isNull()) {
        fail(key, "is missing");
    }
    return value;
}

// Absent and null both read as nothing.
std::optional<QJsonValue> optional(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

// The value has no key here, so the message names it by `what`.
QJsonObject object(const QJsonValue& value, const char* what) {
    if (!value.isObject()) {
        throw DecodingError(QStringLiteral("Expected an object for %1.").arg(QLatin1String(what)));
    }
    return value.toObject();
}

QString requiredString(const QJsonObject& object, const QString& key) {
    const QJsonValue value = required(object, key);
    // The check must come first, since toString() gives an empty string for another type without
    // any error.
    if (!value.isString()) {
        fail(key, "is not text");
    }
    return value.toString();
}

bool requiredBool(const QJsonObject& object, const QString& key) {
    const QJsonValue value = required(object, key);
    if (!value.isBool()) {
        fail(key, "is not a Boolean");
    }
    return value.toBool();
}

qint64 requiredInteger(const QJsonObject& object, const QString& key) {
    // An absent key throws inside required(), so an empty number here means a value that was
    // present but refused.
    const auto number = JSONValue::integer(required(object, key));
    if (!number) {
        fail(key, "is not an integer");
    }
    return *number;
}

double requiredDouble(const QJsonObject& object, const QString& key) {
    const QJsonValue value = required(object, key);
    // Qt reports every JSON number as a double, so 3 passes and reads as 3.0.
    if (!value.isDouble()) {
        fail(key, "is not a number");
    }
    return value.toDouble();
}

QJsonArray requiredArray(const QJsonObject& object, const QString& key) {
    const QJsonValue value = required(object, key);
    if (!value.isArray()) {
        fail(key, "is not a list");
    }
    return value.toArray();
}

QJsonObject requiredObject(const QJsonObject& object, const QString& key) {
    const QJsonValue value = required(object, key);
    if (!value.isObject()) {
        fail(key, "is not an object");
    }
    return value.toObject();
}

std::optional<QString> optionalString(const QJsonObject& object, const QString& key) {
    const auto value = optional(object, key);
    if (!value) {
        return std::nullopt;
    }
    // Optional covers only absence and null; a present value of another type still throws.
    if (!value->isString()) {
        fail(key, "is not text");
    }
    return value->toString();
}

std::optional<bool> optionalBool(const QJsonObject& object, const QString& key) {
    const auto value = optional(object, key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->isBool()) {
        fail(key, "is not a Boolean");
    }
    return value->toBool();
}

std::optional<QJsonObject> optionalObject(const QJsonObject& object, const QString& key) {
    const auto value = optional(object, key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->isObject()) {
        fail(key, "is not an object");
    }
    return value->toObject();
}

} // namespace tolm::StrictJSON
