/*
 * Runs one browser sign-in from key pair to signed-in user. The PKCE pair made here goes into the
 * address first and into completeWebSignIn() last, so the coroutine keeps it across the browser
 * wait. m_session lets cancel() and a newer sign-in reach the session that is running.
 */
#include "TolmMac/Auth/WebSignIn.h"

#include "TolmCore/Error.h"
#include "TolmCore/PKCE.h"
#include "TolmMac/Support/UserFacingError.h"

#include <QPointer>

namespace tolm {

WebSignIn::WebSignIn(SessionFactory makeSession, QObject* parent)
    : QObject(parent)
    , m_makeSession(std::move(makeSession)) {}

QCoro::Task<AuthUser> WebSignIn::signIn(OAuthProvider provider, AuthService* auth,
                                        AppEnvironment environment) {
    const QString couldNotOpen =
        OAuthProviders::displayName(provider) + QStringLiteral(" sign-in could not open. Try again.");
    PKCEPair pkce;
    try {
        pkce = PKCE::generate();
    } catch (const Error&) {
        throw UserFacingError(couldNotOpen);
    }
    const QUrl url = auth->authorizationURL(provider, pkce);

    if (m_session) {
        m_session->cancel();
    }
    std::shared_ptr<WebAuthSession> session = m_makeSession();
    m_session = session;
    QPointer self(this);
    QPointer authGuard(auth);
    const WebAuthOutcome outcome = co_await session->run(url, environment.oauthCallbackScheme);
    // A newer sign-in may have put its own session here during the wait; clearing that would leave
    // cancel() with nothing to reach.
    if (self && m_session == session) {
        m_session.reset();
    }
    switch (outcome.kind) {
    case WebAuthOutcome::Kind::callback:
        break;
    case WebAuthOutcome::Kind::cancelled:
        throw Cancelled();
    case WebAuthOutcome::Kind::failed:
        throw UserFacingError(couldNotOpen);
    }
    // The service can be destroyed while the browser is open.
    if (!authGuard) {
        throw Cancelled();
    }
    co_return co_await auth->completeWebSignIn(outcome.url, pkce);
}

void WebSignIn::cancel() {
    if (m_session) {
        m_session->cancel();
    }
}

} // namespace tolm
