/*
 * Plays an authentication service from memory, for sign-in by emailed code, by provider redirect
 * with PKCE and by refresh token. otp() stores a code that verify() trades for a session, and
 * authorize() stores one that token() trades; both end in tokenReply(), which records an access
 * and a refresh token under one session id. The session id is what lets logout() end all tokens of
 * a sign-in together. Expiry is measured with the injected clock, so tests decide when time
 * passes.
 */
#include "devservice/AuthStandIn.h"

#include "TolmCore/Base64URL.h"
#include "TolmCore/PKCE.h"

#include <QRandomGenerator>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

namespace tolm::devservice {

namespace {

// Compared as a whole string in authorize(), so a target with an extra path or query is refused.
const QString redirectTarget = QStringLiteral("tolm://auth-callback");

} // namespace

// Optional profile fields appear just when set, and one set to an empty string still counts as
// set. An empty email is left out of the object.
QJsonObject StandInUser::json() const {
    QJsonObject metadata;
    if (fullName) {
        metadata.insert("full_name", *fullName);
    }
    if (name) {
        metadata.insert("name", *name);
    }
    if (avatarURL) {
        metadata.insert("avatar_url", *avatarURL);
    }
    if (picture) {
        metadata.insert("picture", *picture);
    }
    QJsonObject object{{"id", id},
                       {"aud", "authenticated"},
                       {"role", "authenticated"},
                       {"user_metadata", metadata},
                       {"identities", identities}};
    if (!email.isEmpty()) {
        object.insert("email", email);
    }
    return object;
}

AuthStandIn::AuthStandIn(HttpServer& server, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock) {
    // Turns a member function into a route handler; the reply is moved on, so the member owns it
    // and has to answer.
    const auto bind = [this](auto member) {
        return [this, member](const ServerRequest& request, ServerReply reply) {
            (this->*member)(request, std::move(reply));
        };
    };
    server.route("POST", QStringLiteral("/auth/v1/otp"), bind(&AuthStandIn::otp));
    server.route("POST", QStringLiteral("/auth/v1/verify"), bind(&AuthStandIn::verify));
    server.route("POST", QStringLiteral("/auth/v1/token"), bind(&AuthStandIn::token));
    server.route("GET", QStringLiteral("/auth/v1/user"), bind(&AuthStandIn::userEndpoint));
    server.route("POST", QStringLiteral("/auth/v1/logout"), bind(&AuthStandIn::logout));
    server.route("GET", QStringLiteral("/auth/v1/authorize"), bind(&AuthStandIn::authorize));
}

// An id that is already known replaces that user. The email is stored in lower case because the
// lookups compare against a lowered address.
QString AuthStandIn::seedUser(StandInUser user) {
    if (user.id.isEmpty()) {
        user.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    user.email = user.email.toLower();
    // Copied out before the move below empties the user.
    const QString id = user.id;
    m_users.insert(id, std::move(user));
    return id;
}

std::optional<StandInUser> AuthStandIn::user(const QString& id) const {
    const auto found = m_users.constFind(id);
    return found == m_users.constEnd() ? std::nullopt : std::optional<StandInUser>(*found);
}

std::optional<QString> AuthStandIn::userIdForEmail(const QString& email) const {
    for (const auto& user : m_users) {
        // Users without an email are passed over, so looking up an empty address finds nobody.
        if (!user.email.isEmpty() && user.email == email.trimmed().toLower()) {
            return user.id;
        }
    }
    return std::nullopt;
}

// Does not look at the expiry, so a code that has run out is still returned; one that verify() has
// accepted is gone.
std::optional<QString> AuthStandIn::lastCode(const QString& email) const {
    const auto found = m_codes.constFind(email.trimmed().toLower());
    return found == m_codes.constEnd() ? std::nullopt : std::optional<QString>(found->code);
}

// Goes through the same path as a real sign-in, with a new session id per call, so logging out of
// one issued session leaves the others alone.
AuthStandIn::Tokens AuthStandIn::issueSession(const QString& userId) {
    const QJsonObject reply = tokenReply(userId, QUuid::createUuid().toString(QUuid::WithoutBraces));
    return Tokens{reply.value("access_token").toString(), reply.value("refresh_token").toString(),
                  reply.value("expires_at").toInteger()};
}

void AuthStandIn::expireAccessTokens() {
    for (auto& token : m_accessTokens) {
        // Marks the tokens and leaves their expiry time as it was, so a client that trusts
        // "expires_at" learns of it from a refused request. Tokens issued later are unaffected.
        token.revoked = true;
    }
}

void AuthStandIn::revokeRefreshTokens() {
    for (auto& token : m_refreshTokens) {
        // A token marked this way is answered as already used, not as unknown.
        token.used = true;
    }
}

void AuthStandIn::setProviderUser(const QString& provider, const QString& userId) {
    m_providerUsers.insert(provider, userId);
}

void AuthStandIn::failNextAuthorize(const QString& error, const QString& description) {
    // Waits until an authorize request passes its checks; a second call before that replaces the
    // first.
    m_authorizeError = std::make_pair(error, description);
}

// On false the 401 has already been sent, so the caller must return without answering again. With
// no key configured the check is off.
bool AuthStandIn::checkKey(const ServerRequest& request, ServerReply& reply) const {
    if (m_apiKey.isEmpty() || request.header("apikey") == m_apiKey.toUtf8()) {
        return true;
    }
    reply.sendJson(401, {{"message", "Invalid API key"}});
    return false;
}

std::optional<QString> AuthStandIn::authorizedUser(const ServerRequest& request) const {
    const auto token = request.bearerToken();
    if (!token) {
        return std::nullopt;
    }
    const auto found = m_accessTokens.constFind(*token);
    // The expiry second itself is too late: a token issued at 1000 with a lifetime of 60 works at
    // 1059 and is refused at 1060.
    if (found == m_accessTokens.constEnd() || found->revoked || found->expiresAtSeconds <= nowSeconds()) {
        return std::nullopt;
    }
    return found->userId;
}

// The same test for callers that hold a bare token and no HTTP request, such as the assistant
// socket.
std::optional<QString> AuthStandIn::userForAccessToken(const QString& token) const {
    const auto found = m_accessTokens.constFind(token);
    if (found == m_accessTokens.constEnd() || found->revoked || found->expiresAtSeconds <= nowSeconds()) {
        return std::nullopt;
    }
    return found->userId;
}

QJsonObject AuthStandIn::tokenReply(const QString& userId, const QString& sessionId) {
    const QString access = randomToken();
    const QString refresh = randomToken(16);
    const qint64 expiresAt = nowSeconds() + m_lifetimeSeconds;
    // Both tokens are recorded under the same session id, which a refresh passes on, so the chain
    // of refreshed tokens stays one session.
    m_accessTokens.insert(access, AccessToken{userId, sessionId, expiresAt, false});
    m_refreshTokens.insert(refresh, RefreshToken{userId, sessionId, false});
    return {{"access_token", access},  {"token_type", "bearer"},   {"expires_in", m_lifetimeSeconds},
            {"expires_at", expiresAt}, {"refresh_token", refresh}, {"user", m_users.value(userId).json()}};
}

void AuthStandIn::otp(const ServerRequest& request, ServerReply reply) {
    if (!checkKey(request, reply)) {
        return;
    }
    const QJsonObject body = request.jsonBody();
    const QString email = body.value("email").toString().trimmed().toLower();
    if (email.isEmpty() || !email.contains('@')) {
        error(reply, 400, "validation_failed", "Unable to validate email address: invalid format");
        return;
    }
    // An unknown address gets a user here, before the code is stored, so that verify() finds one
    // to sign in. A missing "create_user" reads as false and refuses the sign-up.
    if (!userIdForEmail(email)) {
        if (!body.value("create_user").toBool()) {
            error(reply, 422, "otp_disabled", "Signups not allowed for otp");
            return;
        }
        seedUser(StandInUser{QString(), email, std::nullopt, std::nullopt, std::nullopt, std::nullopt, {}});
    }
    // The upper bound is exclusive, so the number runs from 0 to 999999 and is padded to six
    // digits: 42 becomes "000042". It is kept as text, since a number would lose the zeros.
    const QString code =
        QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1'000'000), 6, 10, QLatin1Char('0'));
    // Replaces an earlier code for the address, so the newest one counts, for 3600 seconds.
    m_codes.insert(email, EmailCode{code, nowSeconds() + 3600});
    // Raised before the reply, so a directly connected listener has the code before the client is
    // answered.
    Q_EMIT emailCodeSent(email, code);
    reply.sendJson(200, {});
}

void AuthStandIn::verify(const ServerRequest& request, ServerReply reply) {
    if (!checkKey(request, reply)) {
        return;
    }
    const QJsonObject body = request.jsonBody();
    const QString email = body.value("email").toString().toLower();
    const QString token = body.value("token").toString();
    const auto found = m_codes.constFind(email);
    // The lookup result is tested before it is read. All failures share one answer, and a wrong
    // code does not remove the stored one, so the right code still works afterwards.
    if (body.value("type").toString() != QLatin1String("email") || found == m_codes.constEnd() ||
        found->code != token || found->expiresAtSeconds <= nowSeconds()) {
        error(reply, 403, "otp_expired", "Token has expired or is invalid");
        return;
    }
    // Removing the code makes it good for one sign-in.
    m_codes.remove(email);
    const auto userId = userIdForEmail(email);
    reply.sendJson(200, tokenReply(*userId, QUuid::createUuid().toString(QUuid::WithoutBraces)));
}

void AuthStandIn::token(const ServerRequest& request, ServerReply reply) {
    if (!checkKey(request, reply)) {
        return;
    }
    const QString grant = request.query.queryItemValue("grant_type");
    const QJsonObject body = request.jsonBody();
    if (grant == QLatin1String("refresh_token")) {
        // Counts attempts, not successes: a refresh with an unknown or used token is included.
        ++m_refreshGrants;
        const QString presented = body.value("refresh_token").toString();
        const auto found = m_refreshTokens.find(presented);
        if (found == m_refreshTokens.end()) {
            error(reply, 400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
            return;
        }
        if (found->used) {
            error(reply, 400, "refresh_token_already_used", "Invalid Refresh Token: Already Used");
            return;
        }
        found->used = true;
        // Copied because tokenReply() inserts into m_refreshTokens, which can move the entries and
        // leave the iterator invalid. The old token is marked used beforehand, so it works once.
        const RefreshToken used = *found;
        reply.sendJson(200, tokenReply(used.userId, used.sessionId));
        return;
    }
    if (grant == QLatin1String("pkce")) {
        const auto found = m_authCodes.find(body.value("auth_code").toString());
        if (found == m_authCodes.end() || found->used) {
            error(reply, 404, "flow_state_not_found", "invalid flow state, no valid flow state found");
            return;
        }
        // Marked before the verifier is checked, so a wrong verifier uses up the code as well: a
        // second try with the right one gets "flow_state_not_found".
        found->used = true;
        // Derives the challenge from the presented verifier and compares it with the one
        // authorize() stored, which ties the code to the client that began the flow.
        if (PKCE::pair(body.value("code_verifier").toString()).challenge != found->challenge) {
            error(reply, 400, "bad_code_verifier",
                  "code challenge does not match previously saved code verifier");
            return;
        }
        reply.sendJson(200, tokenReply(found->userId, QUuid::createUuid().toString(QUuid::WithoutBraces)));
        return;
    }
    error(reply, 400, "validation_failed", "unsupported_grant_type");
}

void AuthStandIn::userEndpoint(const ServerRequest& request, ServerReply reply) {
    if (!checkKey(request, reply)) {
        return;
    }
    const auto userId = authorizedUser(request);
    // A valid token is not enough, because issueSession() accepts an id for which no user was
    // seeded.
    if (!userId || !m_users.contains(*userId)) {
        error(reply, 401, "bad_jwt", "invalid JWT: unable to parse or verify signature, token is expired");
        return;
    }
    reply.sendJson(200, m_users.value(*userId).json());
}

void AuthStandIn::logout(const ServerRequest& request, ServerReply reply) {
    if (!checkKey(request, reply)) {
        return;
    }
    const auto token = request.bearerToken();
    const auto found = token ? m_accessTokens.constFind(*token) : m_accessTokens.constEnd();
    // authorizedUser() turns away a missing, expired or revoked token; the entry itself is needed
    // for its session id.
    if (!authorizedUser(request) || found == m_accessTokens.constEnd()) {
        error(reply, 401, "bad_jwt", "invalid JWT");
        return;
    }
    const QString sessionId = found->sessionId;
    // Covers access tokens from earlier refreshes of the session too, and the loop below does the
    // same for its refresh tokens. Other sessions of the same user go on.
    for (auto& access : m_accessTokens) {
        if (access.sessionId == sessionId) {
            access.revoked = true;
        }
    }
    for (auto& refresh : m_refreshTokens) {
        if (refresh.sessionId == sessionId) {
            refresh.used = true;
        }
    }
    reply.sendEmpty(204);
}

// Does not call checkKey(), unlike the other endpoints here.
void AuthStandIn::authorize(const ServerRequest& request, ServerReply reply) {
    const QString provider = request.query.queryItemValue("provider", QUrl::FullyDecoded);
    const QString redirect = request.query.queryItemValue("redirect_to", QUrl::FullyDecoded);
    const QString challenge = request.query.queryItemValue("code_challenge", QUrl::FullyDecoded);
    const QString method = request.query.queryItemValue("code_challenge_method", QUrl::FullyDecoded);
    if (provider != QLatin1String("apple") && provider != QLatin1String("google")) {
        error(reply, 400, "validation_failed", "Unsupported provider: provider is not enabled");
        return;
    }
    if (redirect != redirectTarget || challenge.isEmpty() || method.toLower() != QLatin1String("s256")) {
        error(reply, 400, "validation_failed", "invalid redirect or code challenge");
        return;
    }
    QUrl target(redirect);
    if (m_authorizeError) {
        // Taking the error out as it is read makes it fail one request; the next goes through.
        const auto [code, description] = *std::exchange(m_authorizeError, std::nullopt);
        QUrlQuery fragment;
        fragment.addQueryItem("error", code);
        fragment.addQueryItem("error_description", description);
        // Errors travel in the fragment of the redirect, whereas a successful code goes into its
        // query.
        target.setFragment(fragment.toString(QUrl::FullyEncoded), QUrl::StrictMode);
        reply.redirect(302, target.toEncoded());
        return;
    }
    QString userId = m_providerUsers.value(provider);
    // A provider with no user, or with an id that is not known, gets a made-up one. It is
    // remembered, so the next sign-in with that provider comes back to the same user.
    if (userId.isEmpty() || !m_users.contains(userId)) {
        const QString display = provider == QLatin1String("apple") ? "Apple" : "Google";
        userId = seedUser(StandInUser{QString(),
                                      provider + QStringLiteral(".user@example.com"),
                                      display + QStringLiteral(" User"),
                                      std::nullopt,
                                      std::nullopt,
                                      std::nullopt,
                                      {}});
        m_providerUsers.insert(provider, userId);
    }
    const QString code = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The challenge is kept with the code for token() to check once the client sends its verifier.
    m_authCodes.insert(code, AuthCode{userId, challenge, false});
    QUrlQuery query;
    query.addQueryItem("code", code);
    target.setQuery(query);
    reply.redirect(302, target.toEncoded());
}

QString AuthStandIn::randomToken(int bytes) {
    QByteArray random(bytes, Qt::Uninitialized);
    // Fills whole 32-bit words, so the byte count must be a multiple of four: 16 bytes are four
    // words. The buffer starts uninitialized, and a remainder would stay unset.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(random.data()), bytes / 4);
    return Base64URL::encode(random);
}

// The status is sent twice, as the HTTP status and as "code" in the body; the textual code goes
// under "error_code".
void AuthStandIn::error(ServerReply& reply, int status, const QString& code, const QString& message) {
    reply.sendJson(status, {{"code", status}, {"error_code", code}, {"msg", message}});
}

} // namespace tolm::devservice
