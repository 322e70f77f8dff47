#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace tolm {

// Reads the listed members of one JSON object strictly: a required member that is absent or null, or a
// member of the wrong JSON type, marks the whole record as unreadable. Members not asked for are ignored.
class StrictFieldReader {
public:
    explicit StrictFieldReader(const QJsonObject& object);

    QString requiredString(const QString& key);
    qint64 requiredInteger(const QString& key);
    bool requiredBool(const QString& key);
    QJsonObject requiredObject(const QString& key);

    // Absent or null gives nothing.
    std::optional<QString> optionalString(const QString& key);
    std::optional<qint64> optionalInteger(const QString& key);
    std::optional<bool> optionalBool(const QString& key);
    std::optional<QJsonObject> optionalObject(const QString& key);

    bool failed() const { return m_failed; }
    void fail() { m_failed = true; }

private:
    const QJsonObject& m_object;
    bool m_failed = false;
};

} // namespace tolm
