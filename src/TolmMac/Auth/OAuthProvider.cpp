#include "TolmMac/Auth/OAuthProvider.h"

namespace tolm::OAuthProviders {

QString rawValue(OAuthProvider provider) {
    switch (provider) {
    case OAuthProvider::apple:
        return QStringLiteral("apple");
    case OAuthProvider::google:
        return QStringLiteral("google");
    }
    return QString();
}

std::optional<OAuthProvider> fromRawValue(const QString& raw) {
    for (const OAuthProvider provider : {OAuthProvider::apple, OAuthProvider::google}) {
        if (rawValue(provider) == raw) {
            return provider;
        }
    }
    return std::nullopt;
}

QString displayName(OAuthProvider provider) {
    switch (provider) {
    case OAuthProvider::apple:
        return QStringLiteral("Apple");
    case OAuthProvider::google:
        return QStringLiteral("Google");
    }
    return QString();
}

} // namespace tolm::OAuthProviders
