#pragma once

#include "TolmAwakeShared/AwakeCodingError.h"
#include "TolmAwakeShared/AwakeEndReason.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace tolm::AwakeJSON {

// The coding of every helper message and of the daemon's journal: compact UTF-8 JSON with object keys in
// sorted order, time points as JSON numbers of seconds since 1970 (fractions kept), absent optional
// fields left out and never written as null.
QByteArray encode(const QJsonObject& object);
// The top level must be one JSON object; throws AwakeCodingError otherwise.
QJsonObject decodeObject(const QByteArray& bytes);

template <typename Record> QByteArray encode(const Record& record) {
    return encode(record.toJson());
}

template <typename Record> Record decode(const QByteArray& bytes) {
    return Record::fromJson(decodeObject(bytes));
}

// The 36-character upper-case text of a hold id.
QString uuidText(const QUuid& id);
// Exactly 36 characters in the 8-4-4-4-12 layout, either case.
std::optional<QUuid> parseUuid(const QString& text);

// Field writers used by the records.
void putTime(QJsonObject& object, const QString& key, double secondsSince1970);
void putTime(QJsonObject& object, const QString& key, const std::optional<double>& secondsSince1970);

// Field readers used by the records: a required field that is missing, null or of the wrong type throws;
// an optional field that is missing or null is absent, and one of the wrong type throws.
qint64 requireInteger(const QJsonObject& object, const QString& key);
QString requireString(const QJsonObject& object, const QString& key);
bool requireBool(const QJsonObject& object, const QString& key);
std::optional<bool> optionalBool(const QJsonObject& object, const QString& key);
double requireTime(const QJsonObject& object, const QString& key);
std::optional<double> optionalTime(const QJsonObject& object, const QString& key);
QUuid requireUuid(const QJsonObject& object, const QString& key);
std::optional<QUuid> optionalUuid(const QJsonObject& object, const QString& key);
AwakeEndReason requireReason(const QJsonObject& object, const QString& key);
std::optional<AwakeEndReason> optionalReason(const QJsonObject& object, const QString& key);
std::optional<QJsonObject> optionalObject(const QJsonObject& object, const QString& key);

} // namespace tolm::AwakeJSON
