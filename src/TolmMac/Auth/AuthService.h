#pragma once

#include "TolmCore/Clock.h"
#include "TolmCore/PKCEPair.h"
#include "TolmMac/Auth/AuthUser.h"
#include "TolmMac/Auth/HostedAuthClient.h"
#include "TolmMac/Auth/OAuthProvider.h"
#include "TolmMac/Auth/SessionStoring.h"
#include "TolmMac/Auth/StoredSession.h"
#include "TolmMac/Auth/TokenResponse.h"
#include "TolmMac/Support/AppEnvironment.h"
#include "TolmMac/Support/AsyncLock.h"
#include "TolmMac/Support/SingleFlight.h"

#include <QMap>
#include <QObject>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tolm {

// The one owner of the signed-in session: signs in (browser code exchange or e-mail code), keeps the session
// in memory and in the keychain, hands out a current access token refreshed one request at a time, reloads
// the user and signs out. `currentUserChanged` announces every change of the signed-in user.
// Lives on the GUI thread; every wait on the network or the keychain is followed by a check of the
// generation, so that a late result never revives a session after a sign-out or overwrites a newer one.
class AuthService : public QObject {
    Q_OBJECT

public:
    using TokenResponse = tolm::TokenResponse;
    using StoredSession = tolm::StoredSession;

    AuthService(AppEnvironment environment, SessionStoring& keychain, HttpTransport& transport, Clock& clock,
                QObject* parent = nullptr);
    ~AuthService() override;

    // The keychain item of an environment: service "com.ardenfel.tolm.mac.session", account "production"
    // or "development".
    static QString keychainService();
    static QString keychainAccount(AppEnvironment::Kind kind);

    // Reads the stored session; no network. Nothing when there is none or it does not decode (the item is
    // left in place), and nothing when the keychain cannot be read, which `sessionStoreFailed` reports.
    QCoro::Task<std::optional<AuthUser>> restore();
    std::optional<AuthUser> currentUser() const;
    QCoro::Task<AuthUser> refreshUser();

    QUrl authorizationURL(OAuthProvider provider, const PKCEPair& pkce) const;
    QCoro::Task<AuthUser> completeWebSignIn(QUrl callback, PKCEPair pkce);
    QCoro::Task<void> sendEmailCode(QString email);
    QCoro::Task<AuthUser> verifyEmailCode(QString email, QString code);

    // A token with more than 60 s left, else a refreshed one; concurrent callers share one refresh.
    QCoro::Task<QString> accessToken(bool forceRefresh = false);
    // Never fails: the local session is cleared whatever the server answers.
    QCoro::Task<void> signOut();

    // The callback's query items (a later one of a name wins), then its fragment's (the first wins, and
    // only for names the query does not have). Items without a value are skipped.
    static QMap<QString, QString> callbackItems(const QUrl& url);
    static QString readableError(const QByteArray& data, int status) {
        return HostedAuthClient::readableError(data, status);
    }
    static QString validEmail(const QString& text) { return HostedAuthClient::validEmail(text); }

    static constexpr qint64 refreshMarginMilliseconds = 60'000;

Q_SIGNALS:
    // `currentUser()` changed: a sign-in, a restore, a reloaded user record or the session cleared.
    void currentUserChanged();
    // The keychain could not be read at restore, or refused a refreshed session (which then lives only in
    // memory, so the next start finds the older one): the sentence to tell the user.
    void sessionStoreFailed(const QString& sentence);

private:
    using RefreshFlight = SingleFlight<StoredSession>;

    QCoro::Task<StoredSession> refreshed();
    QCoro::Task<StoredSession> runRefresh(std::shared_ptr<const RefreshFlight::Flight> flight,
                                          StoredSession copy, QUuid generation);
    QCoro::Task<AuthUser> adopt(TokenResponse reply);
    void clear();
    void announceUser(const std::optional<AuthUser>& before);
    void cancelRefresh();
    StoredSession makeSession(const TokenResponse& reply, const std::optional<AuthUser>& fallbackUser) const;
    // Writes the session in the background, after the keychain work queued before it, unless the sign-in
    // has changed by then.
    QCoro::Task<void> persist(QUuid generation, bool logFailure);
    QCoro::Task<void> removeStored();

    AppEnvironment m_environment;
    SessionStoring& m_keychain;
    HostedAuthClient m_client;
    Clock& m_clock;
    std::optional<StoredSession> m_stored;
    RefreshFlight m_refreshing;
    QUuid m_generation;
    // Keychain work runs one operation at a time, in the order it was asked for.
    AsyncLock m_keychainLock;
};

} // namespace tolm
