/*
 * Holds the signed-in session in memory and runs the work that changes it as coroutines. Both ways
 * of signing in end in adopt(), token refreshes meet in one shared flight, and keychain work
 * queues on one lock. adopt() and clear() give the session a new generation; work that waited
 * compares the generation it started with and drops its result when they differ. A QPointer taken
 * before a wait tells whether the service itself still exists afterwards.
 */
#include "TolmMac/Auth/AuthService.h"

#include "TolmCore/Error.h"
#include "TolmMac/Auth/AuthHTTPError.h"
#include "TolmMac/Support/DetachedTask.h"
#include "TolmMac/Support/Log.h"
#include "TolmMac/Support/UserFacingError.h"

#include <QPointer>
#include <QStringList>

namespace tolm {

namespace {

const QString signInFirst = QStringLiteral("Sign in to Tolm first.");
const QString signInExpired = QStringLiteral("Your Tolm sign-in expired. Sign in again.");
const QString refreshFailed = QStringLiteral("Tolm could not refresh your sign-in. Try again in a moment.");
const QString notCompleted = QStringLiteral("Sign-in did not complete. Try again.");

// The items of a query string that have a value ("name=value"), percent-decoded, in order.
QList<std::pair<QString, QString>> valuedItems(const QString& query) {
    QList<std::pair<QString, QString>> items;
    for (const QString& item : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        // Split at the first equals sign, so a value may hold more of them: "a=b=c" gives "a" and
        // "b=c".
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        if (equals < 0) {
            continue;
        }
        // Decoded only after the splitting, so an encoded "%26" or "%3D" inside a value does not
        // break it apart.
        items.append({QUrl::fromPercentEncoding(item.left(equals).toUtf8()),
                      QUrl::fromPercentEncoding(item.mid(equals + 1).toUtf8())});
    }
    return items;
}

// The decimal digits of a typed code in their ASCII form: a code typed on a full-width or another
// script's keyboard is the same code. Spaces, dashes and every other character are dropped.
QString codeDigits(const QString& code) {
    QString digits;
    // Goes by whole code points, since some scripts have their digits outside the 16-bit range.
    for (const char32_t character : code.toUcs4()) {
        if (QChar::category(character) == QChar::Number_DecimalDigit) {
            digits.append(QChar(char16_t(u'0' + QChar::digitValue(character))));
        }
    }
    return digits;
}

} // namespace

// The environment is copied into m_environment before it is moved into the client; the order of
// the member declarations guarantees this. The keychain and the clock are kept by reference and
// must outlive the service.
AuthService::AuthService(AppEnvironment environment, SessionStoring& keychain, HttpTransport& transport,
                         Clock& clock, QObject* parent)
    : QObject(parent)
    , m_environment(environment)
    , m_keychain(keychain)
    , m_client(std::move(environment), transport)
    , m_clock(clock)
    , m_generation(QUuid::createUuid()) {}

AuthService::~AuthService() {
    cancelRefresh();
}

QString AuthService::keychainService() {
    return QStringLiteral("com.ardenfel.tolm.mac.session");
}

QString AuthService::keychainAccount(AppEnvironment::Kind kind) {
    return kind == AppEnvironment::Kind::production ? QStringLiteral("production")
                                                    : QStringLiteral("development");
}

QCoro::Task<std::optional<AuthUser>> AuthService::restore() {
    QPointer self(this);
    const QUuid generation = m_generation;
    // Held to the end of the coroutine, so no queued write or removal comes between the read and
    // the use of its result.
    const AsyncLock::Guard keychain = co_await m_keychainLock.acquire();
    std::optional<QByteArray> blob;
    std::optional<QString> unreadable;
    try {
        blob = co_await m_keychain.read();
    } catch (const Error& error) {
        // Carried out of the handler as text, so that the check for a destroyed service comes
        // before the signal is emitted.
        unreadable = error.message();
    }
    if (!self) {
        throw Cancelled();
    }
    if (unreadable) {
        qCCritical(Log::auth(), "the stored session could not be read from the keychain");
        Q_EMIT sessionStoreFailed(*unreadable);
    }
    // A sign-in or sign-out made while the keychain was read is newer than what it holds.
    if (m_generation != generation) {
        co_return currentUser();
    }
    if (!blob) {
        co_return std::nullopt;
    }
    const auto session = StoredSession::decode(*blob);
    if (!session) {
        co_return std::nullopt;
    }
    // A session already in memory wins. A refresh replaces the tokens without changing the
    // generation, so the check above does not notice it.
    if (!m_stored) {
        m_stored = session;
        announceUser(std::nullopt);
    }
    co_return AuthUser(m_stored->user);
}

std::optional<AuthUser> AuthService::currentUser() const {
    return m_stored ? std::optional(m_stored->user) : std::nullopt;
}

QCoro::Task<AuthUser> AuthService::refreshUser() {
    QPointer self(this);
    const QUuid generation = m_generation;
    // This may refresh the token first. A refresh keeps the generation, so the value taken above
    // still fits afterwards.
    const QString token = co_await accessToken(false);
    if (!self) {
        throw Cancelled();
    }
    std::optional<AuthUser> reply;
    try {
        reply = (co_await m_client.user(token)).authUser();
    } catch (const Error&) {
        // A failure that arrives after a sign-out or a new sign-in is no longer this sign-in's.
        if (!self || m_generation != generation) {
            throw Cancelled();
        }
        throw;
    }
    const AuthUser user = *reply;
    // A reply for another account id is dropped as cancelled rather than stored under this
    // session's tokens.
    if (!self || m_generation != generation || !m_stored || m_stored->user.id != user.id) {
        throw Cancelled();
    }
    const std::optional<AuthUser> before = currentUser();
    m_stored->user = user;
    announceUser(before);
    // The caller gets the user without waiting for the keychain, and a failed write stays silent.
    runDetached(this, [this, generation = m_generation] { return persist(generation, false); });
    co_return user;
}

QUrl AuthService::authorizationURL(OAuthProvider provider, const PKCEPair& pkce) const {
    return m_client.authorizationURL(provider, pkce);
}

QMap<QString, QString> AuthService::callbackItems(const QUrl& url) {
    QMap<QString, QString> items;
    if (!url.isValid()) {
        return items;
    }
    // insert() replaces an earlier value, so "code=a&code=b" gives "b".
    for (const auto& [name, value] : valuedItems(url.query(QUrl::FullyEncoded))) {
        items.insert(name, value);
    }
    if (url.hasFragment()) {
        for (const auto& [name, value] : valuedItems(url.fragment(QUrl::FullyEncoded))) {
            if (!items.contains(name)) {
                items.insert(name, value);
            }
        }
    }
    return items;
}

QCoro::Task<AuthUser> AuthService::completeWebSignIn(QUrl callback, PKCEPair pkce) {
    const QMap<QString, QString> items = callbackItems(callback);
    // Looked at before the code, so a callback that carries both an error and a code fails.
    if (items.contains(QStringLiteral("error"))) {
        const QString error = items.value(QStringLiteral("error"));
        if (error == QLatin1String("access_denied") || error == QLatin1String("user_cancelled_login")) {
            throw Cancelled();
        }
        // The description is the web page's own wording, which anyone can put in a link: it is not shown.
        throw UserFacingError(notCompleted);
    }
    const QString code = items.value(QStringLiteral("code"));
    if (code.isEmpty()) {
        throw UserFacingError(notCompleted);
    }
    QPointer self(this);
    const QString grant = QStringLiteral("pkce");
    // The pair must be the one authorizationURL() was given: under PKCE the server checks this
    // verifier against the challenge it received there.
    const QJsonObject body{{"auth_code", code}, {"code_verifier", pkce.verifier}};
    const TokenResponse reply = co_await m_client.tokenRequest(grant, body);
    if (!self) {
        throw Cancelled();
    }
    co_return co_await adopt(reply);
}

QCoro::Task<void> AuthService::sendEmailCode(QString email) {
    const QString address = validEmail(email);
    co_await m_client.sendEmailCode(address);
}

QCoro::Task<AuthUser> AuthService::verifyEmailCode(QString email, QString code) {
    const QString address = validEmail(email);
    const QString digits = codeDigits(code);
    // Counted after the cleaning: "123 456" passes with six digits, while "12345" is refused
    // before any request is sent.
    if (digits.size() < 6 || digits.size() > 10) {
        throw UserFacingError(QStringLiteral("Enter the code from the email."));
    }
    QPointer self(this);
    const TokenResponse reply = co_await m_client.verifyEmailCode(address, digits);
    if (!self) {
        throw Cancelled();
    }
    co_return co_await adopt(reply);
}

QCoro::Task<QString> AuthService::accessToken(bool forceRefresh) {
    if (!m_stored) {
        throw UserFacingError(signInFirst);
    }
    // The comparison is strict: with 60,001 ms left the token at hand is returned, with exactly
    // 60,000 ms it is refreshed.
    if (!forceRefresh &&
        m_stored->expiresAtMilliseconds() - m_clock.nowMilliseconds() > refreshMarginMilliseconds) {
        co_return QString(m_stored->accessToken);
    }
    const StoredSession session = co_await refreshed();
    co_return session.accessToken;
}

QCoro::Task<StoredSession> AuthService::refreshed() {
    // Only starting a refresh needs a stored session; a caller may join a running one without it.
    if (!m_refreshing.running() && !m_stored) {
        throw UserFacingError(signInFirst);
    }
    // The refresh is not a child of this caller: one that goes away does not end it for the others. The work
    // is named first: a closure built inside the awaited expression would be destroyed twice.
    RefreshFlight::Work refresh = [this, copy = m_stored, generation = m_generation](
                                      std::shared_ptr<const RefreshFlight::Flight> flight) {
        return runRefresh(std::move(flight), *copy, generation);
    };
    StoredSession session = co_await m_refreshing.run(std::move(refresh));
    co_return session;
}

// Trades the refresh token for new tokens, working on the session as it was when the flight began
// because m_stored may change during the request. The generation is left alone on success, since
// it is still the same sign-in.
QCoro::Task<StoredSession> AuthService::runRefresh(std::shared_ptr<const RefreshFlight::Flight> flight,
                                                   StoredSession copy, QUuid generation) {
    QPointer self(this);
    TokenResponse reply;
    try {
        const QString grant = QStringLiteral("refresh_token");
        const QJsonObject body{{"refresh_token", copy.refreshToken}};
        reply = co_await m_client.tokenRequest(grant, body, flight->stopToken());
    } catch (const AuthHTTPError& error) {
        // Checked before the status is looked at, so that a refusal meant for an older sign-in
        // cannot clear a newer session.
        if (!self || flight->cancelled() || m_generation != generation) {
            throw Cancelled();
        }
        const int status = error.status();
        // These statuses end the session. Others, such as 500 or the 0 of a missing reply, keep
        // it, so a later call can try again.
        if (status == 400 || status == 401 || status == 403) {
            // Its callers learn that the sign-in expired, not that the refresh was cancelled.
            m_refreshing.detach();
            // Must follow the detach, because clear() cancels the flight that is still attached.
            clear();
            throw UserFacingError(signInExpired);
        }
        throw UserFacingError(refreshFailed);
    } catch (const Error&) {
        if (!self || flight->cancelled() || m_generation != generation) {
            throw Cancelled();
        }
        throw;
    }
    if (!self || flight->cancelled() || m_generation != generation) {
        throw Cancelled();
    }
    // The reply may come without a user, in which case the one already known is kept.
    const StoredSession session = makeSession(reply, copy.user);
    const std::optional<AuthUser> before = currentUser();
    m_stored = session;
    announceUser(before);
    // Unlike in refreshUser(), a failed write is reported, because the keychain then still holds
    // the older tokens.
    runDetached(this, [this, generation] { return persist(generation, true); });
    co_return session;
}

StoredSession AuthService::makeSession(const TokenResponse& reply,
                                       const std::optional<AuthUser>& fallbackUser) const {
    const qint64 now = m_clock.nowMilliseconds();
    double expiresAt = 0;
    if (reply.expiresAt) {
        // Shifts the absolute expiry to the scale of referenceSeconds(). If the reference date
        // were 1,000,000 ms, an expiry of 5,000 s would be stored as 4,000.
        expiresAt = *reply.expiresAt - static_cast<double>(StoredSession::referenceDateMilliseconds) / 1000.0;
    } else if (reply.expiresIn) {
        expiresAt = StoredSession::referenceSeconds(now) + *reply.expiresIn;
    } else {
        // With neither field the token is taken to last an hour, so accessToken() begins to
        // refresh it after 59 minutes, when the 60 s margin is reached.
        expiresAt = StoredSession::referenceSeconds(now) + 3600.0;
    }
    std::optional<AuthUser> user = reply.user ? std::optional(reply.user->authUser()) : fallbackUser;
    // Only a sign-in can fail here: adopt() passes no fallback, while a refresh passes the user it
    // has.
    if (!user) {
        throw UserFacingError(QStringLiteral("Sign-in did not return an account."));
    }
    return StoredSession{reply.accessToken, reply.refreshToken, expiresAt, *user};
}

QCoro::Task<AuthUser> AuthService::adopt(TokenResponse reply) {
    QPointer self(this);
    const StoredSession session = makeSession(reply, std::nullopt);
    const QUuid before = m_generation;
    const AsyncLock::Guard keychain = co_await m_keychainLock.acquire();
    // Written before memory changes: if this throws, the sign-in fails and m_stored and the
    // generation stay as they were.
    co_await m_keychain.write(session.encode());
    if (!self) {
        throw Cancelled();
    }
    if (m_generation != before) {
        // A sign-out or another sign-in came while the keychain was written: it wins, in the keychain too.
        if (m_stored) {
            // A failure to write the winner back is swallowed, as this sign-in ends as cancelled
            // either way.
            try {
                co_await m_keychain.write(m_stored->encode());
            } catch (const Error&) {
            }
        } else {
            co_await m_keychain.remove();
        }
        throw Cancelled();
    }
    const std::optional<AuthUser> previousUser = currentUser();
    m_stored = session;
    // The session and its generation are both in place before waiting callers are failed and the
    // signal goes out, so code that runs in response sees the new sign-in.
    m_generation = QUuid::createUuid();
    cancelRefresh();
    announceUser(previousUser);
    co_return session.user;
}

void AuthService::cancelRefresh() {
    // Every caller fails at once rather than wait for a reply that would be dropped.
    m_refreshing.cancel(std::make_exception_ptr(Cancelled()));
}

void AuthService::clear() {
    const std::optional<AuthUser> before = currentUser();
    m_generation = QUuid::createUuid();
    cancelRefresh();
    m_stored.reset();
    // m_stored has to be empty by now, because removeStored() leaves the keychain alone while a
    // session is held.
    runDetached(this, [this] { return removeStored(); });
    announceUser(before);
}

// Call this after m_stored has changed, with the user from before. A refresh that brings only new
// tokens leaves the user equal and emits nothing.
void AuthService::announceUser(const std::optional<AuthUser>& before) {
    if (currentUser() != before) {
        Q_EMIT currentUserChanged();
    }
}

QCoro::Task<void> AuthService::removeStored() {
    const AsyncLock::Guard keychain = co_await m_keychainLock.acquire();
    // A session restored or signed in after the clear has already been written by its own turn.
    if (!m_stored) {
        co_await m_keychain.remove();
    }
}

QCoro::Task<void> AuthService::persist(QUuid generation, bool logFailure) {
    QPointer self(this);
    try {
        const AsyncLock::Guard keychain = co_await m_keychainLock.acquire();
        // Checked once the lock is held, since a sign-out or a new sign-in may come during the
        // wait for it.
        if (m_generation != generation || !m_stored) {
            co_return;
        }
        // Encodes the session held now, not the one held when the write was asked for, so a write
        // that waited in the queue does not bring back older tokens.
        co_await m_keychain.write(m_stored->encode());
    } catch (const Error& error) {
        if (logFailure && self) {
            qCCritical(Log::auth(), "the refreshed session could not be saved to the keychain");
            Q_EMIT sessionStoreFailed(error.message());
        }
    }
}

QCoro::Task<void> AuthService::signOut() {
    QPointer self(this);
    const QUuid generation = m_generation;
    std::optional<QString> token;
    if (m_refreshing.running() && m_stored) {
        // A refresh in flight would only be thrown away by the clear below: end it now, and sign out with
        // the token at hand.
        cancelRefresh();
        token = m_stored->accessToken;
    } else {
        try {
            // A token close to its expiry is refreshed here. If the server refuses that,
            // runRefresh() has already cleared the session and changed the generation, so both
            // steps below are skipped.
            token = co_await accessToken(false);
        } catch (const std::exception&) {
            // Without a token the service is not told; the session here is cleared all the same.
        }
    }
    if (!self) {
        co_return;
    }
    if (token && m_generation == generation) {
        co_await m_client.signOut(*token);
        if (!self) {
            co_return;
        }
    }
    // Compared again after the request, so a sign-in completed in the meantime is not cleared.
    if (m_generation == generation) {
        clear();
    }
}

} // namespace tolm
