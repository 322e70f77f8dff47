/*
 * Reads typed members of a JSON object it owns and gathers any failure in one flag. The public
 * readers pass a converter to typed(), which fetches the value through member() and marks the
 * object unreadable when the converter gives nothing. Required readers then put a default in place
 * of the missing result, so a caller must check ok() or call throwIfFailed() before relying on
 * what was read. Nothing sets the flag back once it has been cleared.
 */
#include "TolmCore/StrictJSONReader.h"

#include "TolmCore/DecodingError.h"
#include "TolmCore/JSONValue.h"

#include <QCborValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace tolm {

StrictJSONReader::StrictJSONReader(QJsonObject object)
    : m_object(std::move(object)) {}

std::optional<QJsonObject> StrictJSONReader::parseObject(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Valid JSON with an array at the top is refused as well.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    return document.object();
}

std::optional<qint64> StrictJSONReader::wholeNumber(const QJsonValue& value) {
    if (!value.isDouble()) {
        return std::nullopt;
    }
    // A number stored as an integer is taken as it is, because a double would round it above 2^53:
    // 9007199254740993 would turn into 9007199254740992.
    const QCborValue stored = QCborValue::fromJsonValue(value);
    if (stored.isInteger()) {
        return stored.toInteger();
    }
    const double number = value.toDouble();
    // 2^63 is exact as a double; every integral double in [-2^63, 2^63) fits.
    constexpr double limit = 9223372036854775808.0;
    // The upper bound is excluded because 2^63 is one more than qint64 can hold, and casting it
    // would be undefined; -2^63 itself fits. So 1000.0 gives 1000, while 2.5 gives nothing.
    if (!std::isfinite(number) || std::trunc(number) != number || number < -limit || number >= limit) {
        return std::nullopt;
    }
    return static_cast<qint64>(number);
}

std::optional<QJsonValue> StrictJSONReader::member(QLatin1StringView key, bool required) {
    const QJsonValue value = m_object.value(key);
    // Null is treated like an absent key, so it fails only a required member.
    if (value.isUndefined() || value.isNull()) {
        if (required) {
            fail();
        }
        return std::nullopt;
    }
    return value;
}

template <typename Read>
auto StrictJSONReader::typed(QLatin1StringView key, bool required, Read read)
    -> decltype(read(QJsonValue())) {
    const auto value = member(key, required);
    // member() has already recorded a missing required key, and a missing optional one is no
    // failure.
    if (!value) {
        return std::nullopt;
    }
    auto converted = read(*value);
    // A present value that `read` refuses fails the object even when the key is optional:
    // {"n":"5"} read with optionalInteger gives nothing and clears ok().
    if (!converted) {
        fail();
    }
    return converted;
}

namespace {

std::optional<QString> asText(const QJsonValue& value) {
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

std::optional<bool> asFlag(const QJsonValue& value) {
    return value.isBool() ? std::optional<bool>(value.toBool()) : std::nullopt;
}

// Used by optionalNumber only, so a number that is not finite fails there, while asNumber lets it
// through for requiredNumber.
std::optional<double> asFiniteNumber(const QJsonValue& value) {
    return value.isDouble() && std::isfinite(value.toDouble()) ? std::optional<double>(value.toDouble())
                                                               : std::nullopt;
}

std::optional<double> asNumber(const QJsonValue& value) {
    return value.isDouble() ? std::optional<double>(value.toDouble()) : std::nullopt;
}

std::optional<QJsonObject> asObject(const QJsonValue& value) {
    return value.isObject() ? std::optional<QJsonObject>(value.toObject()) : std::nullopt;
}

std::optional<QJsonArray> asArray(const QJsonValue& value) {
    return value.isArray() ? std::optional<QJsonArray>(value.toArray()) : std::nullopt;
}

} // namespace

StrictJSONReader StrictJSONReader::ofValue(const QJsonValue& value) {
    // toObject() gives an empty object for any other type, so without the explicit fail() a value
    // such as 5 would read like {} and pass when only optional members are asked for.
    StrictJSONReader reader(value.toObject());
    if (!value.isObject()) {
        reader.fail();
    }
    return reader;
}

void StrictJSONReader::throwIfFailed(const char* what) const {
    if (!m_ok) {
        throw DecodingError(QStringLiteral("The %1 could not be read.").arg(QLatin1String(what)));
    }
}

std::optional<QString> StrictJSONReader::optionalText(QLatin1StringView key) {
    return typed(key, false, asText);
}

QString StrictJSONReader::requiredText(QLatin1StringView key) {
    return typed(key, true, asText).value_or(QString());
}

std::optional<bool> StrictJSONReader::optionalFlag(QLatin1StringView key) {
    return typed(key, false, asFlag);
}

bool StrictJSONReader::requiredFlag(QLatin1StringView key) {
    return typed(key, true, asFlag).value_or(false);
}

std::optional<qint64> StrictJSONReader::optionalInteger(QLatin1StringView key) {
    return typed(key, false, JSONValue::integer);
}

qint64 StrictJSONReader::requiredInteger(QLatin1StringView key) {
    // The 0 also stands in for a failed read, so it means a real zero only while ok() holds.
    return typed(key, true, JSONValue::integer).value_or(0);
}

std::optional<qint64> StrictJSONReader::optionalWholeNumber(QLatin1StringView key) {
    return typed(key, false, wholeNumber);
}

qint64 StrictJSONReader::requiredWholeNumber(QLatin1StringView key) {
    return typed(key, true, wholeNumber).value_or(0);
}

std::optional<double> StrictJSONReader::optionalNumber(QLatin1StringView key) {
    return typed(key, false, asFiniteNumber);
}

double StrictJSONReader::requiredNumber(QLatin1StringView key) {
    return typed(key, true, asNumber).value_or(0);
}

std::optional<QJsonObject> StrictJSONReader::optionalObject(QLatin1StringView key) {
    return typed(key, false, asObject);
}

QJsonObject StrictJSONReader::requiredObject(QLatin1StringView key) {
    return typed(key, true, asObject).value_or(QJsonObject());
}

std::optional<QJsonArray> StrictJSONReader::optionalArray(QLatin1StringView key) {
    return typed(key, false, asArray);
}

QJsonArray StrictJSONReader::requiredArray(QLatin1StringView key) {
    // An empty list is returned on failure too, so looping over it does nothing and hides the
    // failure unless ok() is checked.
    return typed(key, true, asArray).value_or(QJsonArray());
}

} // namespace tolm
