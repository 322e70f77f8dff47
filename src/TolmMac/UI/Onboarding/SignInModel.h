#pragma once

#include "TolmMac/Auth/OAuthProvider.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace tolm {

// What the sign-in step reads of the account and asks of it. Each operation returns at once and reports
// its progress and outcome through the state below; each signal fires only when its slice changed.
class SignInModel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The build carries the hosted sign-in service's key.
    virtual bool signInConfigured() const = 0;
    virtual bool signingIn() const = 0;
    virtual std::optional<QString> signInError() const = 0;
    virtual bool emailCodeSent() const = 0;
    virtual void setEmailCodeSent(bool sent) = 0;
    // The public web site, which holds the terms and the privacy policy.
    virtual QUrl website() const = 0;

    virtual void signIn(OAuthProvider provider) = 0;
    virtual void sendEmailCode(const QString& email) = 0;
    virtual void verifyEmailCode(const QString& email, const QString& code) = 0;

Q_SIGNALS:
    void signingInChanged();
    void signInErrorChanged();
    void emailCodeSentChanged();
};

} // namespace tolm
