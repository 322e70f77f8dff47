/*
 * Reads an account's profile record from JSON and decides which photo address to show for it. The
 * source named in the record chooses between the provider's photo, none and a custom address,
 * which must pass both an expiry check and the strict https check.
 */
#include "TolmMac/Auth/AccountProfile.h"

#include "TolmCore/StrictJSONReader.h"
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
        // A missing expiry counts as expired. The limit is exclusive: with 1000 stored, the photo
        // is shown at 999 but not at 1000.
        if (avatarUrlExpiresAt && static_cast<double>(nowMilliseconds) < *avatarUrlExpiresAt) {
            return secureURL(avatarUrl);
        }
        return std::nullopt;
    }
    // An unknown source is treated like an absent one.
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
    StrictJSONReader reader(object);
    AccountProfile profile;
    profile.name = reader.optionalText(QLatin1StringView("name"));
    profile.avatarSource = reader.optionalText(QLatin1StringView("avatarSource"));
    profile.avatarUrl = reader.optionalText(QLatin1StringView("avatarUrl"));
    profile.avatarUrlExpiresAt = reader.optionalNumber(QLatin1StringView("avatarUrlExpiresAt"));
    // One check after the four reads covers them all.
    if (!reader.ok()) {
        return std::nullopt;
    }
    return profile;
}

} // namespace tolm
