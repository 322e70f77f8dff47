#pragma once

#include "TolmCore/Clock.h"
#include "devservice/HttpServer.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <optional>

namespace tolm::devservice {

// An account of the stand-in's authentication service.
struct StandInUser {
    QString id;
    QString email;
    // The "user_metadata" keys; absent ones are left out.
    std::optional<QString> fullName;
    std::optional<QString> name;
    std::optional<QString> avatarURL;
    std::optional<QString> picture;
    QJsonArray identities;

    QJsonObject json() const;
};

// The hosted authentication endpoints under "auth/v1/": e-mail one-time codes and their check, the PKCE
// code exchange after the browser sign-in, the refresh-token grant with rotation (a used refresh token is
// refused), the user and logout.
class AuthStandIn : public QObject {
    Q_OBJECT

public:
    AuthStandIn(HttpServer& server, Clock& clock, QObject* parent = nullptr);

    // Requests without this "apikey" header are refused with 401.
    void setApiKey(const QString& key) { m_apiKey = key; }
    QString apiKey() const { return m_apiKey; }
    void setAccessTokenLifetime(qint64 seconds) { m_lifetimeSeconds = seconds; }

    // Adds or replaces the account; an empty id gets a fresh one. Returns the id.
    QString seedUser(StandInUser user);
    std::optional<StandInUser> user(const QString& id) const;
    std::optional<QString> userIdForEmail(const QString& email) const;
    // The last code "sent" to the address and not used yet.
    std::optional<QString> lastCode(const QString& email) const;

    struct Tokens {
        QString accessToken;
        QString refreshToken;
        qint64 expiresAtSeconds = 0;
    };
    // A new signed-in session for the account, as a sign-in would make.
    Tokens issueSession(const QString& userId);
    // Every access token issued so far stops working (the user endpoint answers 401).
    void expireAccessTokens();
    // Every refresh token issued so far is refused.
    void revokeRefreshTokens();
    int refreshGrants() const { return m_refreshGrants; }
    // The user of an access token that was issued, is not revoked and has not expired; else nothing.
    std::optional<QString> userForAccessToken(const QString& token) const;

    // The account that the browser sign-in of a provider ("apple", "google") signs in; made on first use.
    void setProviderUser(const QString& provider, const QString& userId);
    // The next browser sign-in returns with this error in the callback's fragment instead of a code.
    void failNextAuthorize(const QString& error, const QString& description);

Q_SIGNALS:
    void emailCodeSent(const QString& email, const QString& code);

private:
    struct AccessToken {
        QString userId;
        QString sessionId;
        qint64 expiresAtSeconds = 0;
        bool revoked = false;
    };
    struct RefreshToken {
        QString userId;
        QString sessionId;
        bool used = false;
    };
    struct EmailCode {
        QString code;
        qint64 expiresAtSeconds = 0;
    };
    struct AuthCode {
        QString userId;
        QString challenge;
        bool used = false;
    };

    bool checkKey(const ServerRequest& request, ServerReply& reply) const;
    std::optional<QString> authorizedUser(const ServerRequest& request) const;
    QJsonObject tokenReply(const QString& userId, const QString& sessionId);

    void otp(const ServerRequest& request, ServerReply reply);
    void verify(const ServerRequest& request, ServerReply reply);
    void token(const ServerRequest& request, ServerReply reply);
    void userEndpoint(const ServerRequest& request, ServerReply reply);
    void logout(const ServerRequest& request, ServerReply reply);
    void authorize(const ServerRequest& request, ServerReply reply);

    qint64 nowSeconds() const { return m_clock.nowMilliseconds() / 1000; }
    static QString randomToken(int bytes = 24);
    static void error(ServerReply& reply, int status, const QString& code, const QString& message);

    Clock& m_clock;
    QString m_apiKey;
    qint64 m_lifetimeSeconds = 3600;
    QHash<QString, StandInUser> m_users;
    QHash<QString, EmailCode> m_codes;
    QHash<QString, AccessToken> m_accessTokens;
    QHash<QString, RefreshToken> m_refreshTokens;
    QHash<QString, AuthCode> m_authCodes;
    QHash<QString, QString> m_providerUsers;
    std::optional<std::pair<QString, QString>> m_authorizeError;
    int m_refreshGrants = 0;
};

} // namespace tolm::devservice
