#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace tolm {

// The four operations of the helper, by their wire names.
enum class HelperCall { helperInfo, hold, release, status };

namespace HelperCalls {
QString rawValue(HelperCall call);
std::optional<HelperCall> fromRawValue(const QString& raw);
} // namespace HelperCalls

// One call on the helper's socket. For "hold" the argument is the hold request's JSON text, for "release"
// the hold id; the other two carry none.
struct HelperRequest {
    qint64 id = 0;
    HelperCall call = HelperCall::status;
    std::optional<QString> argument;

    QJsonObject toJson() const;
    // Throws AwakeCodingError.
    static HelperRequest fromJson(const QJsonObject& object);

    friend bool operator==(const HelperRequest&, const HelperRequest&) = default;
};

// The answer to the request of the same id. "data" holds the reply's JSON text and "message" the sentence
// for the user; each is left out when the operation gives none, and an empty message is still a message.
struct HelperReply {
    qint64 id = 0;
    std::optional<QString> data;
    std::optional<QString> message;

    QJsonObject toJson() const;
    // Throws AwakeCodingError.
    static HelperReply fromJson(const QJsonObject& object);

    friend bool operator==(const HelperReply&, const HelperReply&) = default;
};

} // namespace tolm
