/*
 * Declares the adapter between the sign-in step and the account code. The state is held through
 * const references and the flows through a mutable one, so a change to the account has to pass
 * through the flows.
 */
#pragma once

#include "TolmMac/UI/Onboarding/SignInModel.h"

namespace tolm {

class AccountFlows;
class AccountSlice;
struct AppEnvironment;

// The sign-in step's view of the account state and the account flows.
class AppModelSignIn final : public SignInModel {
    Q_OBJECT

public:
    AppModelSignIn(const AppEnvironment& environment, const AccountSlice& account, AccountFlows& flows,
                   QObject* parent = nullptr);

    bool signInConfigured() const override;
    bool signingIn() const override;
    std::optional<QString> signInError() const override;
    bool emailCodeSent() const override;
    void setEmailCodeSent(bool sent) override;
    QUrl website() const override;

    void signIn(OAuthProvider provider) override;
    void sendEmailCode(const QString& email) override;
    void verifyEmailCode(const QString& email, const QString& code) override;

private:
    // All three references are borrowed: the environment, the account and the flows must outlive
    // this object.
    const AppEnvironment& m_environment;
    const AccountSlice& m_account;
    AccountFlows& m_flows;
};

} // namespace tolm
