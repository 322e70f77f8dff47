#include "TolmMac/Wiring/AppModelSignIn.h"

#include "TolmMac/App/AppModel.h"
#include "TolmMac/Support/DetachedTask.h"

namespace tolm {

AppModelSignIn::AppModelSignIn(AppModel& model, QObject* parent)
    : SignInModel(parent)
    , m_model(model) {
    connect(&model, &AppModel::signingInChanged, this, &SignInModel::signingInChanged);
    connect(&model, &AppModel::signInErrorChanged, this, &SignInModel::signInErrorChanged);
    connect(&model, &AppModel::emailCodeSentChanged, this, &SignInModel::emailCodeSentChanged);
}

bool AppModelSignIn::signInConfigured() const {
    return !m_model.environment().supabaseKey.isEmpty();
}

bool AppModelSignIn::signingIn() const {
    return m_model.signingIn();
}

std::optional<QString> AppModelSignIn::signInError() const {
    return m_model.signInError();
}

bool AppModelSignIn::emailCodeSent() const {
    return m_model.emailCodeSent();
}

void AppModelSignIn::setEmailCodeSent(bool sent) {
    m_model.setEmailCodeSent(sent);
}

QUrl AppModelSignIn::website() const {
    return m_model.environment().websiteURL;
}

void AppModelSignIn::signIn(OAuthProvider provider) {
    runDetached(&m_model, [&model = m_model, provider] { return model.signIn(provider); });
}

void AppModelSignIn::sendEmailCode(const QString& email) {
    runDetached(&m_model, [&model = m_model, email] { return model.sendEmailCode(email); });
}

void AppModelSignIn::verifyEmailCode(const QString& email, const QString& code) {
    runDetached(&m_model, [&model = m_model, email, code] { return model.verifyEmailCode(email, code); });
}

} // namespace tolm
