/*
 * Plays the sign-in step's model with no network behind it. The requests to sign in, send a code
 * or verify one only add a line with their arguments to calls. Progress, errors and the sent-code
 * mark change through setters that emit on a real change, so a test acts out the service's reply
 * itself.
 */
#pragma once

#include "TolmMac/UI/Onboarding/SignInModel.h"

#include <QStringList>

namespace tolm {

// The sign-in step's model with settable state; records every call.
class FakeSignInModel final : public SignInModel {
public:
    using SignInModel::SignInModel;

    bool signInConfigured() const override { return configured; }
    bool signingIn() const override { return m_signingIn; }
    void setSigningIn(bool signingIn) {
        if (m_signingIn != signingIn) {
            m_signingIn = signingIn;
            Q_EMIT signingInChanged();
        }
    }
    std::optional<QString> signInError() const override { return m_error; }
    void setSignInError(std::optional<QString> error) {
        if (m_error != error) {
            m_error = std::move(error);
            Q_EMIT signInErrorChanged();
        }
    }
    bool emailCodeSent() const override { return m_codeSent; }
    // Part of the model's own interface, so code under test can call it too; the call is not
    // recorded in calls.
    void setEmailCodeSent(bool sent) override {
        if (m_codeSent != sent) {
            m_codeSent = sent;
            Q_EMIT emailCodeSentChanged();
        }
    }
    QUrl website() const override { return QUrl(QStringLiteral("https://tolm.example")); }

    void signIn(OAuthProvider provider) override {
        calls.append(QStringLiteral("signIn ") + OAuthProviders::rawValue(provider));
    }
    void sendEmailCode(const QString& email) override { calls.append(QStringLiteral("send ") + email); }
    void verifyEmailCode(const QString& email, const QString& code) override {
        calls.append(QStringLiteral("verify ") + email + QStringLiteral(" ") + code);
    }

    // A plain field with no signal: changing it tells nobody, so set it before the code under test
    // reads it.
    bool configured = true;
    QStringList calls;

private:
    bool m_signingIn = false;
    std::optional<QString> m_error;
    bool m_codeSent = false;
};

} // namespace tolm
