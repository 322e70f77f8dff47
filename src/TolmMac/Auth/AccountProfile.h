#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace tolm {

// The service's profile record of the account.
struct AccountProfile {
    std::optional<QString> name;
    // Absent, "none", "custom", or another value.
    std::optional<QString> avatarSource;
    // A signed custom photo address that expires.
    std::optional<QString> avatarUrl;
    // Milliseconds since 1970.
    std::optional<double> avatarUrlExpiresAt;

    // The photo to show: the sign-in provider's, none, or the custom photo while it has not expired.
    std::optional<QUrl> photoURL(const std::optional<QUrl>& provider, qint64 nowMilliseconds) const;

    // An https address with a host and no user name or password, once trimmed; else nothing.
    static std::optional<QUrl> secureURL(const std::optional<QString>& text);
    // Keys absent or null are missing; a key of the wrong JSON type fails the whole record.
    static std::optional<AccountProfile> fromJson(const QJsonObject& object);

    friend bool operator==(const AccountProfile&, const AccountProfile&) = default;
};

} // namespace tolm
