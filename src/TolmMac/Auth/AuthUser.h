#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace tolm {

// The signed-in user as the hosted authentication service reports it.
struct AuthUser {
    QString id;
    std::optional<QString> email;
    std::optional<QString> name;
    // Always a secure picture address when present.
    std::optional<QUrl> avatarURL;

    // The name unless it is blank, else the part of the e-mail address before "@", else "Tolm user".
    QString displayName() const;
    // Up to two letters from the display name, upper case; "T" when nothing is left.
    QString initials() const;

    // The form kept in the stored session: "id", and "email", "name", "avatarURL" when present.
    QJsonObject json() const;
    // Nothing when "id" is not a string or a present key has the wrong type.
    static std::optional<AuthUser> fromJson(const QJsonObject& object);

    friend bool operator==(const AuthUser&, const AuthUser&) = default;
};

} // namespace tolm
