#pragma once

#include <QString>

#include <optional>

namespace tolm {

// The browser sign-in providers.
enum class OAuthProvider { apple, google };

namespace OAuthProviders {

// "apple", "google".
QString rawValue(OAuthProvider provider);
std::optional<OAuthProvider> fromRawValue(const QString& raw);
// "Apple", "Google".
QString displayName(OAuthProvider provider);

} // namespace OAuthProviders

} // namespace tolm
