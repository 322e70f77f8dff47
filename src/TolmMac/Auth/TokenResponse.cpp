/*
 * Turns the JSON bytes of a token or user reply into typed values, all or nothing. decode() parses
 * the bytes to an object and reads it through a Reader, which remembers a wrong type instead of
 * stopping, so validity has to be asked after the last key is read. Nested objects get Readers of
 * their own, and their failure is passed up with require(). authUser() then reduces a decoded user
 * to an AuthUser.
 */
#include "TolmMac/Auth/TokenResponse.h"

#include "TolmCore/JSONValue.h"
#include "TolmCore/StrictJSONReader.h"
#include "TolmMac/Auth/AccountProfile.h"

#include <QJsonArray>

namespace tolm {

namespace {

// Reads the listed keys of one object; any key of the wrong type marks the whole reply invalid.
class Reader {
public:
    explicit Reader(const QJsonObject& object)
        : m_object(object) {}

    // Once false it stays false; later good keys cannot repair it. A missing key leaves it true,
    // so keys that must be there go through require().
    bool valid() const { return m_valid; }

    std::optional<QString> text(const char* key) {
        const QJsonValue value = present(key);
        if (value.isUndefined()) {
            return std::nullopt;
        }
        if (!value.isString()) {
            m_valid = false;
            return std::nullopt;
        }
        return value.toString();
    }

    std::optional<double> number(const char* key) {
        const QJsonValue value = present(key);
        if (value.isUndefined()) {
            return std::nullopt;
        }
        // A present value that JSONValue::doubleValue does not convert invalidates the reply; an
        // absent key has returned before this test.
        const auto number = JSONValue::doubleValue(value);
        m_valid = m_valid && number.has_value();
        return number;
    }

    std::optional<QJsonObject> object(const char* key) {
        const QJsonValue value = present(key);
        if (value.isUndefined()) {
            return std::nullopt;
        }
        if (!value.isObject()) {
            m_valid = false;
            return std::nullopt;
        }
        return value.toObject();
    }

    std::optional<QJsonArray> array(const char* key) {
        const QJsonValue value = present(key);
        if (value.isUndefined()) {
            return std::nullopt;
        }
        if (!value.isArray()) {
            m_valid = false;
            return std::nullopt;
        }
        return value.toArray();
    }

    void require(bool condition) { m_valid = m_valid && condition; }

private:
    // Folds null into undefined, so that the readers above need one test for a missing key:
    // {"email": null} and {} both give an empty optional and stay valid.
    QJsonValue present(const char* key) const {
        const QJsonValue value = m_object.value(QLatin1String(key));
        return value.isNull() ? QJsonValue(QJsonValue::Undefined) : value;
    }

    QJsonObject m_object;
    bool m_valid = true;
};

// An empty object gives a Metadata with nothing set; only a key of the wrong type gives nothing.
std::optional<TokenResponse::Metadata> metadata(const QJsonObject& object) {
    Reader reader(object);
    TokenResponse::Metadata metadata{reader.text("full_name"), reader.text("name"), reader.text("avatar_url"),
                                     reader.text("picture")};
    return reader.valid() ? std::optional(metadata) : std::nullopt;
}

} // namespace

std::optional<TokenResponse::User> TokenResponse::User::fromJson(const QJsonObject& object) {
    Reader reader(object);
    User user;
    const auto id = reader.text("id");
    // The id is the one key a user cannot do without. The fallback below only fills the field so
    // that reading can go on; the reader is already invalid then.
    reader.require(id.has_value());
    user.id = id.value_or(QString());
    user.email = reader.text("email");
    if (const auto found = reader.object("user_metadata")) {
        user.userMetadata = metadata(*found);
        // Nothing from metadata() means a wrong type inside an object that is there, so it must
        // fail the user too.
        reader.require(user.userMetadata.has_value());
    }
    if (const auto found = reader.array("identities")) {
        for (const QJsonValue& item : *found) {
            // One bad element drops the whole user, not just that identity. An object without
            // "identity_data" is fine and is appended empty.
            if (!item.isObject()) {
                return std::nullopt;
            }
            Reader identityReader(item.toObject());
            Identity identity;
            if (const auto data = identityReader.object("identity_data")) {
                identity.identityData = metadata(*data);
                identityReader.require(identity.identityData.has_value());
            }
            if (!identityReader.valid()) {
                return std::nullopt;
            }
            user.identities.append(identity);
        }
    }
    return reader.valid() ? std::optional(user) : std::nullopt;
}

std::optional<TokenResponse::User> TokenResponse::User::decode(const QByteArray& bytes) {
    const auto object = StrictJSONReader::parseObject(bytes);
    return object ? fromJson(*object) : std::nullopt;
}

AuthUser TokenResponse::User::authUser() const {
    AuthUser user;
    user.id = id;
    user.email = email;
    if (userMetadata) {
        user.name = userMetadata->fullName ? userMetadata->fullName : userMetadata->name;
    }
    QList<std::optional<QString>> candidates;
    if (userMetadata) {
        candidates << userMetadata->avatarURL << userMetadata->picture;
    }
    for (const Identity& identity : identities) {
        if (identity.identityData) {
            candidates << identity.identityData->avatarURL << identity.identityData->picture;
        }
    }
    // The order of the list is the preference. If secureURL turns down an "avatar_url" but accepts
    // the "picture" after it, the picture is taken and later identities are not looked at.
    for (const auto& candidate : candidates) {
        if (const auto url = AccountProfile::secureURL(candidate)) {
            user.avatarURL = url;
            break;
        }
    }
    return user;
}

std::optional<TokenResponse> TokenResponse::decode(const QByteArray& bytes) {
    const auto object = StrictJSONReader::parseObject(bytes);
    if (!object) {
        return std::nullopt;
    }
    Reader reader(*object);
    TokenResponse response;
    const auto access = reader.text("access_token");
    const auto refresh = reader.text("refresh_token");
    reader.require(access.has_value() && refresh.has_value());
    response.accessToken = access.value_or(QString());
    response.refreshToken = refresh.value_or(QString());
    // Either expiry may be missing without failing the reply, so callers must cope with both being
    // empty.
    response.expiresIn = reader.number("expires_in");
    response.expiresAt = reader.number("expires_at");
    if (const auto user = reader.object("user")) {
        response.user = User::fromJson(*user);
        // A user that is present but does not decode fails the whole reply, tokens included; a
        // reply without one is accepted.
        reader.require(response.user.has_value());
    }
    return reader.valid() ? std::optional(response) : std::nullopt;
}

} // namespace tolm
