#pragma once

#include "TolmMac/Auth/AuthService.h"
#include "TolmMac/Auth/OAuthProvider.h"
#include "TolmMac/Auth/WebAuthSession.h"
#include "TolmMac/Support/AppEnvironment.h"

#include <QObject>

#include <functional>
#include <memory>

namespace tolm {

// Apple and Google sign-in: opens the hosted authorize address for a fresh PKCE pair in a web
// authentication session and hands the callback to the auth service, whose exchange uses the verifier that
// never left the application.
class WebSignIn : public QObject {
    Q_OBJECT

public:
    using SessionFactory = std::function<std::shared_ptr<WebAuthSession>()>;

    explicit WebSignIn(SessionFactory makeSession, QObject* parent = nullptr);

    // Fails with UserFacingError, with Cancelled when the user gave up, or with the exchange's failure.
    QCoro::Task<AuthUser> signIn(OAuthProvider provider, AuthService* auth, AppEnvironment environment);
    // The session of the sign-in that runs, held until it reports back; a new sign-in replaces it.
    bool hasSession() const { return m_session != nullptr; }
    // Ends the running sign-in as cancelled.
    void cancel();

private:
    SessionFactory m_makeSession;
    std::shared_ptr<WebAuthSession> m_session;
};

} // namespace tolm
