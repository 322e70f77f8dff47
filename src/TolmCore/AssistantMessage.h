#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace tolm {

// One line of the live assistant transcript.
struct AssistantMessage {
    enum class Role { user, assistant };
    // The user's own lines until the service confirms them.
    enum class Delivery { sending, failed };

    // The service's id, or for lines made on this Mac "<requestId>:<role>".
    QString id;
    std::optional<QString> requestId;
    Role role = Role::user;
    QString text;
    QDateTime at;
    std::optional<Delivery> delivery;

    static QString roleRawValue(Role role);
    // Exactly "user" or "assistant".
    static std::optional<Role> roleFromRawValue(const QString& rawValue);

    friend bool operator==(const AssistantMessage&, const AssistantMessage&) = default;
};

} // namespace tolm
