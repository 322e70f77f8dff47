/*
 * Reads members of a JSON object and remembers in one flag whether any read went wrong. Each
 * optional reader sets the flag for a value of the wrong type, and each required reader builds on
 * its optional twin and also sets it when nothing came back. Reading carries on after a failure
 * and the flag is never cleared, so a caller reads all it needs and then checks failed() before
 * using the results.
 */
#include "TolmCore/StrictFieldReader.h"

#include "TolmCore/JSONValue.h"

namespace tolm {

// Only a reference is kept, so the object must outlive the reader; a temporary must not be passed.
StrictFieldReader::StrictFieldReader(const QJsonObject& object)
    : m_object(object) {}

std::optional<QString> StrictFieldReader::optionalString(const QString& key) {
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    if (!value.isString()) {
        m_failed = true;
        return std::nullopt;
    }
    return value.toString();
}

std::optional<qint64> StrictFieldReader::optionalInteger(const QString& key) {
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    const auto number = JSONValue::integer(value);
    // The value is present here, so an empty result means it was refused, not absent.
    if (!number) {
        m_failed = true;
    }
    return number;
}

std::optional<bool> StrictFieldReader::optionalBool(const QString& key) {
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    if (!value.isBool()) {
        m_failed = true;
        return std::nullopt;
    }
    return value.toBool();
}

std::optional<QJsonObject> StrictFieldReader::optionalObject(const QString& key) {
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    if (!value.isObject()) {
        m_failed = true;
        return std::nullopt;
    }
    return value.toObject();
}

QString StrictFieldReader::requiredString(const QString& key) {
    auto value = optionalString(key);
    if (!value) {
        m_failed = true;
        return {};
    }
    return *value;
}

qint64 StrictFieldReader::requiredInteger(const QString& key) {
    const auto value = optionalInteger(key);
    if (!value) {
        m_failed = true;
        // This 0 is a placeholder that looks like a real value; only failed() tells them apart.
        return 0;
    }
    return *value;
}

bool StrictFieldReader::requiredBool(const QString& key) {
    const auto value = optionalBool(key);
    if (!value) {
        m_failed = true;
        return false;
    }
    return *value;
}

QJsonObject StrictFieldReader::requiredObject(const QString& key) {
    auto value = optionalObject(key);
    if (!value) {
        m_failed = true;
        return {};
    }
    return *value;
}

} // namespace tolm
