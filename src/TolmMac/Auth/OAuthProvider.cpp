/*
 * Maps the sign-in providers to their raw text and back through one shared table, and to the names
 * shown to the user.
 */
#include "TolmMac/Auth/OAuthProvider.h"

#include "TolmCore/RawValue.h"

#include <array>
#include <utility>

namespace tolm {

// A new provider needs an entry here for both directions and a case in displayName().
template <> struct RawValueTable<OAuthProvider> {
    static constexpr std::array cases{
        std::pair{OAuthProvider::apple, QLatin1String("apple")},
        std::pair{OAuthProvider::google, QLatin1String("google")},
    };
};

} // namespace tolm

namespace tolm::OAuthProviders {

QString rawValue(OAuthProvider provider) {
    return tolm::rawValue(provider);
}

std::optional<OAuthProvider> fromRawValue(const QString& raw) {
    return tolm::fromRawValue<OAuthProvider>(raw);
}

QString displayName(OAuthProvider provider) {
    switch (provider) {
    case OAuthProvider::apple:
        return QStringLiteral("Apple");
    case OAuthProvider::google:
        return QStringLiteral("Google");
    }
    // Reached only by a value outside the enumeration.
    return QString();
}

} // namespace tolm::OAuthProviders
