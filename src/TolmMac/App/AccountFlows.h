#pragma once

#include "TolmMac/Auth/AuthUser.h"
#include "TolmMac/Auth/OAuthProvider.h"

#include <QObject>
#include <qcoro/qcorotask.h>

#include <optional>

namespace tolm {

class AppModel;

// Signs the user in (browser or e-mail code) and out, follows the auth service's reports of who is signed
// in, and runs the steps after a sign-in. Failures become model state (`signInError`, a notice), never
// exceptions.
class AccountFlows final : public QObject {
    Q_OBJECT

public:
    static inline const QString signedOutNotice = QStringLiteral("You were signed out of Tolm.");

    explicit AccountFlows(AppModel& model, QObject* parent = nullptr);

    // Hands every report of the auth service to `accountReported`, on the event loop; a keychain that
    // cannot keep the session becomes a warning notice.
    void installListener();
    void accountReported(const std::optional<AuthUser>& user);
    QCoro::Task<> afterSignIn();

    QCoro::Task<> signIn(OAuthProvider provider);
    QCoro::Task<> sendEmailCode(QString email);
    QCoro::Task<> verifyEmailCode(QString email, QString code);
    QCoro::Task<> signOut();
    // The sign-in page going back to the address field (false) or on to the code field.
    void setEmailCodeSent(bool sent);

private:
    void signedIn(const AuthUser& user);
    void clearSignedOutState();

    AppModel& m_model;
};

} // namespace tolm
