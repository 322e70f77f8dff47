/*
 * Turns records into JSON bytes and back, and holds the field checks that the records rely on.
 * Outgoing fields pass through the text and time writers before the object is serialised; incoming
 * bytes become one object, from which fields are read by key. Each reader settles presence first
 * and type second, so the required and optional variants of a type differ only in how they treat a
 * missing key. Rejected input leaves as AwakeCodingError, and no state is kept between calls.
 */
#include "TolmAwakeShared/AwakeJSON.h"

#include "TolmCore/JSONValue.h"
#include "TolmCore/UuidText.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace tolm::AwakeJSON {

namespace {

// Because this and wrongType are marked as not returning, callers can dereference an optional
// right after the check that calls them.
[[noreturn]] void fail(const QString& description) {
    throw AwakeCodingError(description);
}

QJsonValue present(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    // QJsonObject::value gives Undefined for a key that is not there. An explicit null counts as
    // missing too, so it cannot satisfy a required field.
    if (value.isUndefined() || value.isNull()) {
        fail(QStringLiteral("the key \"%1\" is missing").arg(key));
    }
    return value;
}

std::optional<QJsonValue> presentIfAny(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    return value;
}

[[noreturn]] void wrongType(const QString& key, const char* expected) {
    fail(QStringLiteral("the value of \"%1\" is not %2").arg(key, QLatin1String(expected)));
}

// Shared by requireTime and optionalTime, which settle presence beforehand; the key is passed
// along only for the error text.
double timeValue(const QJsonValue& value, const QString& key) {
    const auto number = JSONValue::doubleValue(value);
    if (!number) {
        wrongType(key, "a number");
    }
    return *number;
}

QUuid uuidValue(const QJsonValue& value, const QString& key) {
    if (!value.isString()) {
        wrongType(key, "a string");
    }
    const auto id = parseUuid(value.toString());
    if (!id) {
        wrongType(key, "a UUID");
    }
    return *id;
}

AwakeEndReason reasonValue(const QJsonValue& value, const QString& key) {
    if (!value.isString()) {
        wrongType(key, "a string");
    }
    const auto reason = AwakeEndReasons::fromRawValue(value.toString());
    // An unknown reason name is an error, not a default, so a hold cannot come back with a reason
    // that nobody wrote.
    if (!reason) {
        wrongType(key, "an end reason");
    }
    return *reason;
}

} // namespace

QByteArray encode(const QJsonObject& object) {
    // QJsonObject keeps its keys sorted, and compact output has no white space.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject decodeObject(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        fail(QStringLiteral("the JSON is malformed at offset %1: %2")
                 .arg(error.offset)
                 .arg(error.errorString()));
    }
    // Well-formed JSON can still have the wrong shape: [1] gets past the parser and is stopped
    // here.
    if (!document.isObject()) {
        fail(QStringLiteral("the JSON is not an object"));
    }
    return document.object();
}

QString uuidText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parseUuid(const QString& text) {
    // The layout is checked first because QUuid::fromString is more lenient and also takes text in
    // braces.
    if (!UuidText::isValid(text)) {
        return std::nullopt;
    }
    const QUuid id = QUuid::fromString(text);
    // QUuid reports a parse failure as the null UUID, which is also the correct result for the
    // all-zero text. Comparing the text tells the two apart.
    if (id.isNull() && text != QStringLiteral("00000000-0000-0000-0000-000000000000")) {
        return std::nullopt;
    }
    return id;
}

void putTime(QJsonObject& object, const QString& key, double secondsSince1970) {
    // JSON has no form for NaN or infinity, so such a time is refused before it can reach the
    // object.
    if (!std::isfinite(secondsSince1970)) {
        fail(QStringLiteral("the time \"%1\" is not a finite number").arg(key));
    }
    // Whole seconds are written as integers; the shortest form of a large whole double would be exponential.
    constexpr double exactLimit = 9007199254740992.0; // 2^53
    // Below 2^53 in magnitude a whole double converts to qint64 exactly, and the limit also keeps
    // the cast in range. So 1700000000.0 is stored as the integer 1700000000, while 1700000000.5
    // stays a double.
    if (std::trunc(secondsSince1970) == secondsSince1970 && std::fabs(secondsSince1970) < exactLimit) {
        object.insert(key, static_cast<qint64>(secondsSince1970));
    } else {
        object.insert(key, secondsSince1970);
    }
}

void putTime(QJsonObject& object, const QString& key, const std::optional<double>& secondsSince1970) {
    if (secondsSince1970) {
        putTime(object, key, *secondsSince1970);
    }
}

qint64 requireInteger(const QJsonObject& object, const QString& key) {
    // A missing key throws inside present, so the type error below is left for values that exist
    // but do not convert.
    const auto number = JSONValue::integer(present(object, key));
    if (!number) {
        wrongType(key, "an integer");
    }
    return *number;
}

QString requireString(const QJsonObject& object, const QString& key) {
    const QJsonValue value = present(object, key);
    if (!value.isString()) {
        wrongType(key, "a string");
    }
    return value.toString();
}

bool requireBool(const QJsonObject& object, const QString& key) {
    const QJsonValue value = present(object, key);
    if (!value.isBool()) {
        wrongType(key, "a boolean");
    }
    return value.toBool();
}

std::optional<bool> optionalBool(const QJsonObject& object, const QString& key) {
    const auto value = presentIfAny(object, key);
    // This tests whether the field exists, not its value: a stored false has to come back as false
    // and not as absent.
    if (!value) {
        return std::nullopt;
    }
    if (!value->isBool()) {
        wrongType(key, "a boolean");
    }
    return value->toBool();
}

double requireTime(const QJsonObject& object, const QString& key) {
    return timeValue(present(object, key), key);
}

std::optional<double> optionalTime(const QJsonObject& object, const QString& key) {
    const auto value = presentIfAny(object, key);
    if (!value) {
        return std::nullopt;
    }
    return timeValue(*value, key);
}

QUuid requireUuid(const QJsonObject& object, const QString& key) {
    return uuidValue(present(object, key), key);
}

std::optional<QUuid> optionalUuid(const QJsonObject& object, const QString& key) {
    const auto value = presentIfAny(object, key);
    if (!value) {
        return std::nullopt;
    }
    return uuidValue(*value, key);
}

AwakeEndReason requireReason(const QJsonObject& object, const QString& key) {
    return reasonValue(present(object, key), key);
}

std::optional<AwakeEndReason> optionalReason(const QJsonObject& object, const QString& key) {
    const auto value = presentIfAny(object, key);
    if (!value) {
        return std::nullopt;
    }
    return reasonValue(*value, key);
}

std::optional<QJsonObject> optionalObject(const QJsonObject& object, const QString& key) {
    const auto value = presentIfAny(object, key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->isObject()) {
        wrongType(key, "an object");
    }
    return value->toObject();
}

} // namespace tolm::AwakeJSON
