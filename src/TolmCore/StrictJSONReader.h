#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace tolm {

// Reads the members of one JSON object for a strict decoder: an optional member that is absent or null
// stays empty; a required member that is absent or null, or any member of the wrong JSON type, marks the
// whole object as unreadable. Members that are not asked for are ignored.
class StrictJSONReader {
public:
    explicit StrictJSONReader(QJsonObject object);
    // A reader of the value, already failed when the value is not an object.
    static StrictJSONReader ofValue(const QJsonValue& value);

    // The bytes as one JSON object, or nothing when they are not exactly that.
    static std::optional<QJsonObject> parseObject(const QByteArray& bytes);
    // A JSON number that is a whole number within 64 bits; a fraction does not fit.
    static std::optional<qint64> wholeNumber(const QJsonValue& value);

    bool ok() const { return m_ok; }
    // For decoders that report failure by throwing: throws DecodingError naming `what` once anything failed.
    void throwIfFailed(const char* what) const;
    // Marks the object unreadable for a reason the reader cannot see (a nested record that failed).
    void fail() { m_ok = false; }

    std::optional<QString> optionalText(QLatin1StringView key);
    QString requiredText(QLatin1StringView key);
    std::optional<bool> optionalFlag(QLatin1StringView key);
    bool requiredFlag(QLatin1StringView key);
    // Integral numbers below 2^53 in magnitude, where a double is exact (JSONValue::integer).
    std::optional<qint64> optionalInteger(QLatin1StringView key);
    qint64 requiredInteger(QLatin1StringView key);
    std::optional<qint64> optionalWholeNumber(QLatin1StringView key);
    qint64 requiredWholeNumber(QLatin1StringView key);
    std::optional<double> optionalNumber(QLatin1StringView key);
    // Any JSON number, finite or not as sent.
    double requiredNumber(QLatin1StringView key);
    std::optional<QJsonObject> optionalObject(QLatin1StringView key);
    QJsonObject requiredObject(QLatin1StringView key);
    std::optional<QJsonArray> optionalArray(QLatin1StringView key);
    QJsonArray requiredArray(QLatin1StringView key);

    // A list read element by element; one element that `decode` refuses makes the whole object unreadable.
    template <typename T, typename Decode>
    std::optional<QList<T>> optionalList(QLatin1StringView key, Decode decode) {
        const auto elements = optionalArray(key);
        if (!elements) {
            return std::nullopt;
        }
        QList<T> result;
        result.reserve(elements->size());
        for (const QJsonValue& element : *elements) {
            std::optional<T> item = decode(element);
            if (!item) {
                m_ok = false;
                return std::nullopt;
            }
            result.append(std::move(*item));
        }
        return result;
    }

private:
    // The member, or nothing when it is absent or null; a required one that is missing fails.
    std::optional<QJsonValue> member(QLatin1StringView key, bool required);
    // The member converted by `read`, which gives nothing for a value of the wrong type and so fails.
    template <typename Read>
    auto typed(QLatin1StringView key, bool required, Read read) -> decltype(read(QJsonValue()));

    QJsonObject m_object;
    bool m_ok = true;
};

} // namespace tolm
