#pragma once

#include "TolmCore/PKCEPair.h"
#include "TolmMac/Auth/OAuthProvider.h"
#include "TolmMac/Auth/TokenResponse.h"
#include "TolmMac/Support/AppEnvironment.h"
#include "TolmMac/Support/HttpTransport.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <stop_token>
#include <utility>

namespace tolm {

using QueryItems = QList<std::pair<QString, QString>>;

// The requests the application makes of the hosted authentication service under "auth/v1/", and the
// reading of its replies and errors. Holds no session state.
class HostedAuthClient {
public:
    HostedAuthClient(AppEnvironment environment, HttpTransport& transport);

    // The browser sign-in address for the provider and the pair's challenge.
    QUrl authorizationURL(OAuthProvider provider, const PKCEPair& pkce) const;

    // A POST with the key and a JSON body; the reply bytes of a 2xx reply. Fails with UserFacingError, or
    // with AuthHTTPError for a refused refresh-token grant. A stop aborts the request.
    QCoro::Task<QByteArray> request(QString path, QueryItems query, QJsonObject body,
                                    std::stop_token cancellation = {});
    QCoro::Task<TokenResponse> tokenRequest(QString grant, QJsonObject body,
                                            std::stop_token cancellation = {});
    // The e-mail code (the reply is not read) and the code check.
    QCoro::Task<void> sendEmailCode(QString normalisedEmail);
    QCoro::Task<TokenResponse> verifyEmailCode(QString normalisedEmail, QString digits);
    // The account behind the token; "The profile could not be loaded." unless the status is exactly 200.
    QCoro::Task<TokenResponse::User> user(QString accessToken);
    // Ends the session on the server; every failure is ignored.
    QCoro::Task<void> signOut(QString accessToken);

    static bool grantIsRefresh(const QueryItems& query);
    // One sentence for a failed reply; the server's own message is searched, never shown.
    static QString readableError(const QByteArray& data, int status);
    // The trimmed, lower-case address; fails with "Enter a valid email address.".
    static QString validEmail(const QString& text);

    static constexpr qint64 idleTimeoutMilliseconds = 60'000;
    static constexpr qint64 totalTimeoutMilliseconds = 30'000;
    static constexpr qint64 maxReplyBytes = 1 << 20;

private:
    QUrl endpoint(const QString& path) const;
    HttpRequest baseRequest(const QString& path) const;

    AppEnvironment m_environment;
    HttpTransport& m_transport;
};

} // namespace tolm
