/*
 * Turns each endpoint call into one HTTP exchange and its reply into a typed value. The public
 * calls build a path and an optional JSON body and hand them to `send`, which checks the path,
 * goes through `m_service` and returns the body of a successful reply. Any other status becomes a
 * `BackendError` whose sentence comes from `message`. Calls that change something on a Mac decode
 * the reply as a whole new snapshot, so the caller needs no second request to see the result.
 */
#include "TolmMac/Backend/BackendClient.h"

#include "TolmCore/AssistantProvider.h"
#include "TolmCore/DecodingError.h"
#include "TolmCore/MacSnapshotDecoder.h"
#include "TolmCore/StrictJSONReader.h"
#include "TolmCore/Text.h"
#include "TolmMac/Backend/BackendError.h"
#include "TolmMac/Support/UserFacingError.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <utility>

namespace tolm {

namespace {

// Letters, digits, "/", "_" and "-" only, so that nothing in a path can leave "v1/" or add a query; and no
// empty segment, so that an empty id cannot turn a device's endpoint into another one.
bool isPlainPath(const QString& path) {
    // `all_of` is true for an empty range, so the empty path has to be refused here. The slash
    // tests catch an empty id: "mac/devices/" + "" + "/approval" gives "mac/devices//approval",
    // which fails on "//".
    if (path.isEmpty() || path.startsWith(u'/') || path.endsWith(u'/') ||
        path.contains(QStringLiteral("//"))) {
        return false;
    }
    // Plain ASCII ranges, because `QChar::isLetter` would also accept letters of other scripts.
    // "%", "." and "?" are outside the set, so an escaped character fails as well.
    return std::all_of(path.begin(), path.end(), [](QChar character) {
        const char16_t c = character.unicode();
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
               c == u'/' || c == u'_' || c == u'-';
    });
}

} // namespace

// `m_service` reads the base address from `m_environment`, not from the moved-from parameter. That
// relies on `m_environment` being declared first in the class, since members are initialised in
// declaration order.
BackendClient::BackendClient(HttpTransport& transport, AppEnvironment environment, TokenSource token)
    : m_environment(std::move(environment))
    , m_service(transport, m_environment.apiBaseURL, std::move(token)) {}

// The parameters are taken by value so that they live in the coroutine's frame while it is
// suspended; references to a caller's temporaries could dangle by then.
QCoro::Task<QByteArray> BackendClient::send(QByteArray method, QString path, std::optional<QJsonObject> body,
                                            qint64 timeoutMilliseconds) {
    if (!isPlainPath(path)) {
        throw UserFacingError(QStringLiteral("Invalid request."));
    }
    HttpRequest request;
    request.method = std::move(method);
    request.url = m_service.url(path);
    request.idleTimeoutMilliseconds = timeoutMilliseconds;
    // The caller's timeout limits silence, while the total limits the whole exchange. With 15'000
    // the total is 120'000; a caller's timeout above 120'000 would raise the total with it, so the
    // total is never the shorter of the two.
    request.totalTimeoutMilliseconds = std::max(timeoutMilliseconds, resourceTimeoutMilliseconds);
    request.maxResponseBytes = maxReplyBytes;
    // An empty object still counts as a body and is sent as "{}" with its content type; only
    // `std::nullopt` sends neither.
    if (body) {
        request.setHeader("Content-Type", "application/json");
        request.body = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    }
    const HttpResponse response = co_await m_service.send(std::move(request));
    if (response.isSuccess()) {
        co_return response.body;
    }
    // A body that cannot be decoded is no error of its own: the code stays empty and the sentence
    // is chosen from the status alone.
    const std::optional<BackendErrorBody> errorBody = BackendErrorBody::decode(response.body);
    throw BackendError(response.status, errorBody ? errorBody->code : std::nullopt,
                       message(response.status, errorBody));
}

// Keeps "no profile" apart from "unreadable profile": the first returns nothing, the second
// throws, so a malformed reply is not mistaken for an account without a profile.
QCoro::Task<std::optional<AccountProfile>> BackendClient::profile() {
    const QByteArray reply = co_await send(QByteArrayLiteral("GET"), QStringLiteral("profile"), std::nullopt,
                                           shortTimeoutMilliseconds);
    const DecodingError unreadable(QStringLiteral("Tolm sent a profile this app could not read."));
    const std::optional<QJsonObject> root = StrictJSONReader::parseObject(reply);
    if (!root) {
        throw unreadable;
    }
    const QJsonValue data = root->value(QStringLiteral("data"));
    // `value` gives undefined for a missing key and null for an explicit null; both mean that
    // there is no profile.
    if (data.isUndefined() || data.isNull()) {
        co_return std::nullopt;
    }
    // A "data" of another type, such as a string or an array, ends up empty here just like an
    // object that `fromJson` rejects, and both throw below.
    std::optional<AccountProfile> profile =
        data.isObject() ? AccountProfile::fromJson(data.toObject()) : std::nullopt;
    if (!profile) {
        throw unreadable;
    }
    co_return profile;
}

QCoro::Task<MacSnapshot> BackendClient::snapshot() {
    co_return MacSnapshotDecoder::decode(co_await send(
        QByteArrayLiteral("GET"), QStringLiteral("mac/sessions"), std::nullopt, shortTimeoutMilliseconds));
}

// Allowing and refusing use the same endpoint and differ only in the boolean. The id travels in
// the path, so an id with other characters fails in `send` before a request goes out.
QCoro::Task<MacSnapshot> BackendClient::approve(QString deviceId, bool allow) {
    const QJsonObject body{{QStringLiteral("allow"), allow}};
    const QByteArray reply =
        co_await send(QByteArrayLiteral("POST"), devicePath(deviceId, QStringLiteral("approval")), body,
                      shortTimeoutMilliseconds);
    co_return MacSnapshotDecoder::decode(reply);
}

QCoro::Task<QString> BackendClient::createPairingCode() {
    const QByteArray reply = co_await send(QByteArrayLiteral("POST"), QStringLiteral("mac/pair/code"),
                                           QJsonObject(), shortTimeoutMilliseconds);
    const UserFacingError unusable(QStringLiteral("Tolm could not create a secure link. Try again."));
    std::optional<QJsonObject> root = StrictJSONReader::parseObject(reply);
    if (!root) {
        throw unusable;
    }
    // The code may sit under "data" or at the top level: {"data":{"code":"012345"}} and
    // {"code":"012345"} give the same result. A "data" that is not an object is ignored.
    if (const QJsonValue data = root->value(QStringLiteral("data")); data.isObject()) {
        root = data.toObject();
    }
    const QJsonValue code = root->value(QStringLiteral("code"));
    // The code has to be a JSON string, because a number would lose its leading zeros: "012345"
    // passes, 12345 does not. The ASCII test also refuses six digits of another script.
    if (!code.isString() || code.toString().size() != 6 || !Text::isAsciiDigits(code.toString())) {
        throw unusable;
    }
    co_return code.toString();
}

QCoro::Task<MacSnapshot> BackendClient::setConnection(QString deviceId, bool enabled) {
    const QJsonObject body{{QStringLiteral("enabled"), enabled}};
    const QByteArray reply =
        co_await send(QByteArrayLiteral("POST"), devicePath(deviceId, QStringLiteral("connection")), body,
                      shortTimeoutMilliseconds);
    co_return MacSnapshotDecoder::decode(reply);
}

// Names the session by device, provider and session id together, and waits with the longer timeout
// of 25'000.
QCoro::Task<MacSnapshot> BackendClient::select(MacSession session) {
    const QJsonObject body{{QStringLiteral("deviceId"), session.deviceId},
                           {QStringLiteral("provider"), AssistantProviders::rawValue(session.provider)},
                           {QStringLiteral("sessionId"), session.id}};
    co_return MacSnapshotDecoder::decode(co_await send(
        QByteArrayLiteral("POST"), QStringLiteral("mac/select"), body, longTimeoutMilliseconds));
}

QCoro::Task<MacSnapshot> BackendClient::answer(PendingDecision decision, DecisionAnswer answer) {
    QJsonObject body{{QStringLiteral("deviceId"), decision.deviceId},
                     {QStringLiteral("provider"), AssistantProviders::rawValue(decision.provider)},
                     {QStringLiteral("sessionId"), decision.sessionId},
                     {QStringLiteral("decisionId"), decision.decision.id}};
    // The answer adds its own fields to the body that already identifies the decision, so this has
    // to happen before the body is sent.
    answer.insertInto(body);
    // Declared outside the `try` so that decoding the reply stays outside it too; only failures of
    // the request itself reach the 404 case.
    QByteArray reply;
    try {
        reply = co_await send(QByteArrayLiteral("POST"), QStringLiteral("mac/decisions/respond"), body,
                              longTimeoutMilliseconds);
    } catch (const BackendError& error) {
        // Only 404 gets the sentence that points to the terminal. The bare `throw` below passes on
        // other statuses with their code and message unchanged.
        if (error.status() == 404) {
            throw UserFacingError(QStringLiteral(
                "This service cannot answer this request yet. Answer it in the assistant's terminal."));
        }
        throw;
    }
    co_return MacSnapshotDecoder::decode(reply);
}

QString BackendClient::devicePath(const QString& deviceId, const QString& action) {
    // Encoding keeps a "/" in the id from starting a new segment: "a/b" becomes "a%2Fb", and
    // `send` then refuses the "%".
    QString path = QStringLiteral("mac/devices/") + QString::fromLatin1(QUrl::toPercentEncoding(deviceId));
    if (!action.isEmpty()) {
        path += u'/' + action;
    }
    return path;
}

// The order decides which sentence wins. A 403 with the code "terminal_busy" still gives the
// account sentence, because the three statuses return before the table is searched.
QString BackendClient::message(int status, const std::optional<BackendErrorBody>& body) {
    // An empty optional compares unequal to any string, so a reply without a code takes the
    // general 403 sentence.
    const std::optional<QString> code = body ? body->code : std::nullopt;
    if (status == 429) {
        return QStringLiteral("Too many requests. Wait a moment, then try again.");
    }
    if (status == 403) {
        if (code == u"account_deletion_in_progress" || code == u"deletion_in_progress") {
            return QStringLiteral("Account deletion is in progress.");
        }
        return QStringLiteral("This Tolm account cannot use Mac connections.");
    }
    if (status == 401) {
        return QStringLiteral("Your Tolm sign-in expired. Sign in again.");
    }
    static const std::pair<const char16_t*, const char16_t*> known[] = {
        {u"terminal_busy", u"Stop the current task before switching sessions."},
        {u"terminal_offline", u"This Mac is offline right now."},
        {u"terminal_project_unknown",
         u"Start one session in this folder first, then Tolm can open more there."},
        {u"mac_update_required", u"Update the Tolm connector on this Mac to continue."},
        {u"relay_capacity", u"Mac connections are busy. Try again shortly."},
        {u"approval_missing", u"This Mac is no longer waiting for approval."},
    };
    // A code that is not in the table falls through to the service's own message instead of ending
    // the search.
    if (code) {
        for (const auto& [knownCode, sentence] : known) {
            if (*code == QStringView(knownCode)) {
                return QString::fromUtf16(sentence);
            }
        }
    }
    if (body && body->message) {
        // Counts graphemes, so an emoji built from several code units counts as one character. A
        // message of 299 is shown; one of 0 or 300 gives way to the generic sentence.
        const qsizetype length = Text::graphemeCount(*body->message);
        if (length >= 1 && length <= 299) {
            return *body->message;
        }
    }
    return QStringLiteral("Tolm could not complete that request. Try again.");
}

} // namespace tolm
