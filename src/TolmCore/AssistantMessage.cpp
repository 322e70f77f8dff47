/*
 * Converts the two roles to and from their text. Reading is case-sensitive, so "User" gives
 * nothing instead of a default role.
 */
#include "TolmCore/AssistantMessage.h"

namespace tolm {

QString AssistantMessage::roleRawValue(Role role) {
    return role == Role::user ? QStringLiteral("user") : QStringLiteral("assistant");
}

std::optional<AssistantMessage::Role> AssistantMessage::roleFromRawValue(const QString& raw) {
    if (raw == u"user") {
        return Role::user;
    }
    if (raw == u"assistant") {
        return Role::assistant;
    }
    return std::nullopt;
}

} // namespace tolm
