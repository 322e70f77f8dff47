#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

namespace tolm {

// A reply's reference to a computer task run by one of the coding assistants, checked while it is read.
struct TolmComputerTaskReference {
    QString kind;
    QString taskId;
    QString provider;

    // provider + ":" + taskId: the key of the task's feed.
    QString id() const { return provider + u':' + taskId; }
    QString name() const { return displayName(provider); }

    // Throws DecodingError ("Invalid task reference" when the values break the rules).
    static TolmComputerTaskReference decode(const QJsonValue& value);
    // Nothing for an absent, null or invalid reference: where references are embedded they are optional.
    static std::optional<TolmComputerTaskReference> decodeIfValid(const QJsonValue& value);
    static QString displayName(const QString& provider);

    friend bool operator==(const TolmComputerTaskReference&, const TolmComputerTaskReference&) = default;
};

} // namespace tolm
