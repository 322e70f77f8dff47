/*
 * Builds the requests to the authentication service, sends them through the shared transport and
 * turns replies into decoded values or sentences fit for the user. The calls that post JSON go
 * through request(), which checks the key, maps transport errors and picks the exception type;
 * user() and signOut() send their own requests because they carry an access token and no body. The
 * object keeps only its settings and a reference to the transport, which must outlive it.
 */
#include "TolmMac/Auth/HostedAuthClient.h"

#include "TolmCore/Text.h"
#include "TolmMac/Auth/AuthHTTPError.h"
#include "TolmMac/Support/Log.h"
#include "TolmMac/Support/UserFacingError.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrlQuery>

namespace tolm {

namespace {

const QString missingSettings = QStringLiteral("This build of Tolm is missing its sign-in settings.");
const QString unreachable = QStringLiteral("Could not reach Tolm. Check your connection and try again.");
const QString unexpected = QStringLiteral("Sign-in returned an unexpected response. Try again.");

// Returns the first value that is a string, even an empty one, and skips other types. With the
// keys "msg" and "message", {"msg": 5, "message": "x"} gives "x", while {"msg": "", "message":
// "x"} gives an empty string.
QString firstText(const QJsonObject& object, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isString()) {
            return value.toString();
        }
    }
    return QString();
}

} // namespace

HostedAuthClient::HostedAuthClient(AppEnvironment environment, HttpTransport& transport)
    : m_environment(std::move(environment))
    , m_transport(transport) {}

// Appends to the configured path instead of replacing it, with one slash between them. A base path
// of "/base" or "/base/" gives "/base/auth/v1/token", and an empty one gives "/auth/v1/token".
QUrl HostedAuthClient::endpoint(const QString& path) const {
    QUrl url = m_environment.supabaseURL;
    QString base = url.path();
    if (!base.endsWith(QLatin1Char('/'))) {
        base += QLatin1Char('/');
    }
    url.setPath(base + path);
    return url;
}

// Holds what the requests have in common: the limits and the key header. The method is not set
// here, so a caller that needs POST must set it.
HttpRequest HostedAuthClient::baseRequest(const QString& path) const {
    HttpRequest request;
    request.url = endpoint(path);
    request.idleTimeoutMilliseconds = idleTimeoutMilliseconds;
    request.totalTimeoutMilliseconds = totalTimeoutMilliseconds;
    request.maxResponseBytes = maxReplyBytes;
    request.setHeader("apikey", m_environment.supabaseKey.toUtf8());
    return request;
}

QUrl HostedAuthClient::authorizationURL(OAuthProvider provider, const PKCEPair& pkce) const {
    QUrl url = endpoint(QStringLiteral("auth/v1/authorize"));
    // Each value is encoded before the query is put together, so a ":", "/" or "&" inside the
    // redirect address cannot be read as part of the query itself: "a:b&c" becomes "a%3Ab%26c".
    const auto encoded = [](const QString& value) {
        return QString::fromLatin1(QUrl::toPercentEncoding(value));
    };
    const QString query = QStringLiteral("provider=") + encoded(OAuthProviders::rawValue(provider)) +
                          QStringLiteral("&redirect_to=") + encoded(m_environment.oauthRedirect) +
                          QStringLiteral("&code_challenge=") + encoded(pkce.challenge) +
                          QStringLiteral("&code_challenge_method=s256");
    // The text is already percent-encoded, and strict mode takes it as such instead of trying to
    // repair it. Only the challenge is sent; the exchange of the code later has to prove knowledge
    // of the pair's verifier.
    url.setQuery(query, QUrl::StrictMode);
    return url;
}

QCoro::Task<QByteArray> HostedAuthClient::request(QString path, QueryItems query, QJsonObject body,
                                                  std::stop_token cancellation) {
    // Without a key the call ends here, before anything is sent.
    if (m_environment.supabaseKey.isEmpty()) {
        throw UserFacingError(missingSettings);
    }
    HttpRequest request = baseRequest(path);
    if (!query.isEmpty()) {
        QUrlQuery items;
        for (const auto& [name, value] : query) {
            items.addQueryItem(name, value);
        }
        request.url.setQuery(items);
    }
    request.method = "POST";
    request.setHeader("Content-Type", "application/json");
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);

    HttpResponse response;
    try {
        response = co_await m_transport.send(request, cancellation);
    } catch (const HttpTransportError&) {
        throw UserFacingError(unreachable);
    }
    if (response.isSuccess()) {
        co_return response.body;
    }
    // The reply's own text goes neither to the user nor to the log: the user gets one of the fixed
    // sentences and the log gets the status.
    const QString sentence = readableError(response.body, response.status);
    qCCritical(Log::auth(), "auth request failed with status %d", response.status);
    // Only a refused refresh keeps its status, so that the caller can tell it apart from other
    // failures. A 400 for the grant "refresh_token" at "auth/v1/token" throws AuthHTTPError with
    // 400; the same status for another grant, or at "auth/v1/verify", throws UserFacingError.
    if (path.endsWith(QLatin1String("token")) && grantIsRefresh(query)) {
        throw AuthHTTPError(response.status, sentence);
    }
    throw UserFacingError(sentence);
}

QCoro::Task<TokenResponse> HostedAuthClient::tokenRequest(QString grant, QJsonObject body,
                                                          std::stop_token cancellation) {
    const QString path = QStringLiteral("auth/v1/token");
    const QueryItems query{{QStringLiteral("grant_type"), grant}};
    const QByteArray bytes = co_await request(path, query, body, cancellation);
    const auto decoded = TokenResponse::decode(bytes);
    // A success status alone is not enough: a body that does not decode as a token reply fails
    // too.
    if (!decoded) {
        throw UserFacingError(unexpected);
    }
    co_return *decoded;
}

QCoro::Task<void> HostedAuthClient::sendEmailCode(QString normalisedEmail) {
    const QString path = QStringLiteral("auth/v1/otp");
    // "create_user" lets an address without an account sign up through the same step. The address
    // is sent as given, so callers should pass the result of validEmail().
    const QJsonObject body{{"email", normalisedEmail}, {"create_user", true}};
    co_await request(path, {}, body);
}

QCoro::Task<TokenResponse> HostedAuthClient::verifyEmailCode(QString normalisedEmail, QString digits) {
    const QString path = QStringLiteral("auth/v1/verify");
    // The service answers a correct code with the same kind of body as a token grant, so the reply
    // is decoded in the same way.
    const QJsonObject body{{"type", "email"}, {"email", normalisedEmail}, {"token", digits}};
    const QByteArray bytes = co_await request(path, {}, body);
    const auto decoded = TokenResponse::decode(bytes);
    if (!decoded) {
        throw UserFacingError(unexpected);
    }
    co_return *decoded;
}

QCoro::Task<TokenResponse::User> HostedAuthClient::user(QString accessToken) {
    HttpRequest request = baseRequest(QStringLiteral("auth/v1/user"));
    request.setHeader("Authorization", "Bearer " + accessToken.toUtf8());
    HttpResponse response;
    try {
        response = co_await m_transport.send(request);
    } catch (const HttpTransportError&) {
        throw UserFacingError(unreachable);
    }
    // Stricter than the 2xx test in request(): a 204, for example, fails here because there would
    // be no profile to decode.
    if (response.status != 200) {
        throw UserFacingError(QStringLiteral("The profile could not be loaded."));
    }
    const auto user = TokenResponse::User::decode(response.body);
    if (!user) {
        throw UserFacingError(unexpected);
    }
    co_return *user;
}

QCoro::Task<void> HostedAuthClient::signOut(QString accessToken) {
    HttpRequest request = baseRequest(QStringLiteral("auth/v1/logout"));
    // The local scope ends just the session this token belongs to; the user's sessions on other
    // devices go on.
    request.url.setQuery(QStringLiteral("scope=local"));
    request.method = "POST";
    request.setHeader("Authorization", "Bearer " + accessToken.toUtf8());
    try {
        // The reply is not looked at, so a refusal by the server passes as quietly as a lost
        // connection.
        co_await m_transport.send(request);
    } catch (const HttpTransportError&) {
    }
}

// Compares the values and not the names, so {"grant_type", "refresh_token"} matches and
// {"grant_type", "pkce"} does not. An empty query gives false.
bool HostedAuthClient::grantIsRefresh(const QueryItems& query) {
    return std::any_of(query.begin(), query.end(),
                       [](const auto& item) { return item.second == QLatin1String("refresh_token"); });
}

// Tries the cases from top to bottom and returns the first that fits. A body that is not a JSON
// object leaves code and message empty, so only the status can then select a special sentence.
QString HostedAuthClient::readableError(const QByteArray& data, int status) {
    QString code;
    QString message;
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (document.isObject()) {
        const QJsonObject object = document.object();
        code = firstText(object, {"error_code"});
        // "code" is read only when "error_code" is absent or not a string. A numeric "code" such
        // as 400 is skipped by firstText() and leaves the code empty.
        if (code.isEmpty() && !object.value("error_code").isString()) {
            code = firstText(object, {"code"});
        }
        // Lower case makes the searches below independent of the server's capitals.
        message = firstText(object, {"msg", "message", "error_description"}).toLower();
    }
    // The status is enough by itself, so a 429 with an empty or unreadable body still asks the
    // user to wait.
    if (status == 429 || code == QLatin1String("over_email_send_rate_limit") ||
        code == QLatin1String("over_request_rate_limit")) {
        return QStringLiteral("Too many attempts. Wait a minute, then try again.");
    }
    // "invalid" counts only together with "token": "Invalid token" gets this sentence, while
    // "Invalid request" goes on to the later cases.
    if (code == QLatin1String("otp_expired") || message.contains(QLatin1String("expired")) ||
        (message.contains(QLatin1String("invalid")) && message.contains(QLatin1String("token")))) {
        return QStringLiteral("That code didn't match or has expired. Request a new code.");
    }
    if (code == QLatin1String("signup_disabled") || message.contains(QLatin1String("signups not allowed"))) {
        return QStringLiteral("New accounts are unavailable right now. Try again later.");
    }
    if (code == QLatin1String("otp_disabled")) {
        return QStringLiteral("Email sign-in is unavailable right now. Try Apple or Google.");
    }
    if (code == QLatin1String("flow_state_expired") || code == QLatin1String("flow_state_not_found")) {
        return QStringLiteral("Sign-in took too long. Try again.");
    }
    return QStringLiteral("Sign-in did not complete. Try again.");
}

QString HostedAuthClient::validEmail(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    const QString email = Text::trimmedWhitespaceAndNewlines(text).toLower();
    // The length is counted in visible characters, and 254 is the longest that passes.
    if (Text::graphemeCount(email) >= 255 || !pattern.match(email).hasMatch()) {
        throw UserFacingError(QStringLiteral("Enter a valid email address."));
    }
    return email;
}

} // namespace tolm
