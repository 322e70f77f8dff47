#pragma once

#include "TolmMac/App/AccountState.h"

#include <QObject>
#include <QString>

#include <optional>

namespace tolm {

namespace testing {
class ModelStateWriter;
}

// Who is signed in and how a sign-in is going. Only the account flows and the launch write it; each value
// has its own signal, emitted only when it really changed.
class AccountSlice final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const AccountState& account() const { return m_account; }
    bool signingIn() const { return m_signingIn; }
    const std::optional<QString>& signInError() const { return m_signInError; }
    bool emailCodeSent() const { return m_emailCodeSent; }

Q_SIGNALS:
    // A change of user id (a sign-in, another user, a sign-out) is framed by these two, around
    // `accountChanged`: what belongs to the old user is let go before anyone hears of the new one.
    void userChanging(const std::optional<QString>& newUserId);
    void accountChanged();
    void userChanged();
    void signingInChanged();
    void signInErrorChanged();
    void emailCodeSentChanged();

private:
    friend class AccountFlows;
    friend class RefreshLoop;
    friend class testing::ModelStateWriter;

    void setAccount(AccountState value);
    void setSigningIn(bool value);
    void setSignInError(std::optional<QString> value);
    void setEmailCodeSent(bool value);

    AccountState m_account = AccountState::loading();
    bool m_signingIn = false;
    std::optional<QString> m_signInError;
    bool m_emailCodeSent = false;
};

} // namespace tolm
