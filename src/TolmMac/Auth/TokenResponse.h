#pragma once

#include "TolmMac/Auth/AuthUser.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace tolm {

// The reply of the code exchange, the refresh and the code check. Keys not listed are ignored; a listed key
// that is absent or null is missing; a listed key of another JSON type makes the whole reply undecodable.
struct TokenResponse {
    struct Metadata {
        std::optional<QString> fullName;
        std::optional<QString> name;
        std::optional<QString> avatarURL;
        std::optional<QString> picture;
    };
    struct Identity {
        std::optional<Metadata> identityData;
    };
    // Also the whole reply of the user endpoint.
    struct User {
        QString id;
        std::optional<QString> email;
        std::optional<Metadata> userMetadata;
        QList<Identity> identities;

        // The name from "full_name", else "name"; the picture is the first secure address among the
        // metadata's and then each identity's "avatar_url" and "picture".
        AuthUser authUser() const;
        static std::optional<User> decode(const QByteArray& bytes);
        static std::optional<User> fromJson(const QJsonObject& object);
    };

    QString accessToken;
    QString refreshToken;
    std::optional<double> expiresIn;
    std::optional<double> expiresAt;
    std::optional<User> user;

    static std::optional<TokenResponse> decode(const QByteArray& bytes);
};

} // namespace tolm
