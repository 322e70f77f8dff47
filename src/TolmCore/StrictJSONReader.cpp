#include "TolmCore/StrictJSONReader.h"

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
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    return document.object();
}

std::optional<qint64> StrictJSONReader::wholeNumber(const QJsonValue& value) {
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const QCborValue stored = QCborValue::fromJsonValue(value);
    if (stored.isInteger()) {
        return stored.toInteger();
    }
    const double number = value.toDouble();
    // 2^63 is exact as a double; every integral double in [-2^63, 2^63) fits.
    constexpr double limit = 9223372036854775808.0;
    if (!std::isfinite(number) || std::trunc(number) != number || number < -limit || number >= limit) {
        return std::nullopt;
    }
    return static_cast<qint64>(number);
}

std::optional<QJsonValue> StrictJSONReader::member(QLatin1StringView key, bool required) {
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull()) {
        if (required) {
            fail();
        }
        return std::nullopt;
    }
    return value;
}

std::optional<QString> StrictJSONReader::optionalText(QLatin1StringView key) {
    const auto value = member(key, false);
    if (!value) {
        return std::nullopt;
    }
    if (!value->isString()) {
        fail();
        return std::nullopt;
    }
    return value->toString();
}

QString StrictJSONReader::requiredText(QLatin1StringView key) {
    const auto value = member(key, true);
    if (!value) {
        return {};
    }
    if (!value->isString()) {
        fail();
        return {};
    }
    return value->toString();
}

std::optional<bool> StrictJSONReader::optionalFlag(QLatin1StringView key) {
    const auto value = member(key, false);
    if (!value) {
        return std::nullopt;
    }
    if (!value->isBool()) {
        fail();
        return std::nullopt;
    }
    return value->toBool();
}

std::optional<qint64> StrictJSONReader::optionalWholeNumber(QLatin1StringView key) {
    const auto value = member(key, false);
    if (!value) {
        return std::nullopt;
    }
    const auto number = wholeNumber(*value);
    if (!number) {
        fail();
    }
    return number;
}

qint64 StrictJSONReader::requiredWholeNumber(QLatin1StringView key) {
    const auto value = member(key, true);
    if (!value) {
        return 0;
    }
    const auto number = wholeNumber(*value);
    if (!number) {
        fail();
        return 0;
    }
    return *number;
}

std::optional<double> StrictJSONReader::optionalNumber(QLatin1StringView key) {
    const auto value = member(key, false);
    if (!value) {
        return std::nullopt;
    }
    if (!value->isDouble() || !std::isfinite(value->toDouble())) {
        fail();
        return std::nullopt;
    }
    return value->toDouble();
}

std::optional<QJsonObject> StrictJSONReader::optionalObject(QLatin1StringView key) {
    const auto value = member(key, false);
    if (!value) {
        return std::nullopt;
    }
    if (!value->isObject()) {
        fail();
        return std::nullopt;
    }
    return value->toObject();
}

QJsonObject StrictJSONReader::requiredObject(QLatin1StringView key) {
    const auto value = member(key, true);
    if (!value) {
        return {};
    }
    if (!value->isObject()) {
        fail();
        return {};
    }
    return value->toObject();
}

std::optional<QJsonArray> StrictJSONReader::optionalArray(QLatin1StringView key) {
    const auto value = member(key, false);
    if (!value) {
        return std::nullopt;
    }
    if (!value->isArray()) {
        fail();
        return std::nullopt;
    }
    return value->toArray();
}

} // namespace tolm
