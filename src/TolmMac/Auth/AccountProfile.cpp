#include "TolmMac/Auth/AccountProfile.h"

#include "TolmCore/JSONValue.h"
#include "TolmCore/Text.h"

namespace tolm {

std::optional<QUrl> AccountProfile::photoURL(const std::optional<QUrl>& provider,
                                             qint64 nowMilliseconds) const {
    if (!avatarSource) {
        return provider;
    }
    if (*avatarSource == QLatin1String("none")) {
        return std::nullopt;
    }
    if (*avatarSource == QLatin1String("custom")) {
        if (avatarUrlExpiresAt && static_cast<double>(nowMilliseconds) < *avatarUrlExpiresAt) {
            return secureURL(avatarUrl);
        }
        return std::nullopt;
    }
    return provider;
}

std::optional<QUrl> AccountProfile::secureURL(const std::optional<QString>& text) {
    if (!text) {
        return std::nullopt;
    }
    const QString trimmed = Text::trimmedWhitespaceAndNewlines(*text);
    const QUrl url(trimmed, QUrl::StrictMode);
    // The parser lower-cases the scheme; the address itself must already spell it so.
    if (!url.isValid() || !trimmed.startsWith(QLatin1String("https:")) ||
        url.scheme() != QLatin1String("https") || url.host().isEmpty() || !url.userName().isEmpty() ||
        !url.password().isEmpty()) {
        return std::nullopt;
    }
    return url;
}

std::optional<AccountProfile> AccountProfile::fromJson(const QJsonObject& object) {
    AccountProfile profile;
    bool valid = true;
    const auto text = [&](const char* key) -> std::optional<QString> {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull()) {
            return std::nullopt;
        }
        if (!value.isString()) {
            valid = false;
            return std::nullopt;
        }
        return value.toString();
    };
    profile.name = text("name");
    profile.avatarSource = text("avatarSource");
    profile.avatarUrl = text("avatarUrl");
    const QJsonValue expiry = object.value("avatarUrlExpiresAt");
    if (!expiry.isUndefined() && !expiry.isNull()) {
        profile.avatarUrlExpiresAt = JSONValue::doubleValue(expiry);
        valid = valid && profile.avatarUrlExpiresAt.has_value();
    }
    if (!valid) {
        return std::nullopt;
    }
    return profile;
}

} // namespace tolm
