#pragma once

#include "TolmMac/UI/Onboarding/SignInModel.h"

namespace tolm {

class AppModel;

// The sign-in step's view of the application model's account flows.
class AppModelSignIn final : public SignInModel {
    Q_OBJECT

public:
    explicit AppModelSignIn(AppModel& model, QObject* parent = nullptr);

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
    AppModel& m_model;
};

} // namespace tolm
