/*
 * Serves the sign-in step by reading from one place and writing through another. Getters answer
 * from the account slice and the environment, while requests go to the account flows. The slice's
 * change signals are passed on as this model's own, so a view learns the outcome from them and not
 * from the call it made.
 */
#include "TolmMac/Wiring/AppModelSignIn.h"

#include "TolmMac/App/AccountFlows.h"
#include "TolmMac/App/AccountSlice.h"
#include "TolmMac/App/AppServices.h"
#include "TolmMac/Support/DetachedTask.h"

namespace tolm {

AppModelSignIn::AppModelSignIn(const AppEnvironment& environment, const AccountSlice& account,
                               AccountFlows& flows, QObject* parent)
    : SignInModel(parent)
    , m_environment(environment)
    , m_account(account)
    , m_flows(flows) {
    // Signal to signal: no value is cached here, so a slot that calls the getter reads what the
    // slice holds then.
    connect(&account, &AccountSlice::signingInChanged, this, &SignInModel::signingInChanged);
    connect(&account, &AccountSlice::signInErrorChanged, this, &SignInModel::signInErrorChanged);
    connect(&account, &AccountSlice::emailCodeSentChanged, this, &SignInModel::emailCodeSentChanged);
}

bool AppModelSignIn::signInConfigured() const {
    return !m_environment.supabaseKey.isEmpty();
}

bool AppModelSignIn::signingIn() const {
    return m_account.signingIn();
}

std::optional<QString> AppModelSignIn::signInError() const {
    return m_account.signInError();
}

bool AppModelSignIn::emailCodeSent() const {
    return m_account.emailCodeSent();
}

void AppModelSignIn::setEmailCodeSent(bool sent) {
    m_flows.setEmailCodeSent(sent);
}

QUrl AppModelSignIn::website() const {
    return m_environment.websiteURL;
}

void AppModelSignIn::signIn(OAuthProvider provider) {
    // The call returns at once. The callable captures the flows and not this adapter, so it does
    // not reach into the adapter if the sign-in step closes first.
    runDetached(&m_flows, [&flows = m_flows, provider] { return flows.signIn(provider); });
}

void AppModelSignIn::sendEmailCode(const QString& email) {
    runDetached(&m_flows, [&flows = m_flows, email] { return flows.sendEmailCode(email); });
}

void AppModelSignIn::verifyEmailCode(const QString& email, const QString& code) {
    runDetached(&m_flows, [&flows = m_flows, email, code] { return flows.verifyEmailCode(email, code); });
}

} // namespace tolm
