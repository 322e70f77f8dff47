/*
 * Holds the setters of the sign-in state, which signal only a real difference. `setAccount` can
 * emit three signals, since it compares user ids before storing.
 */
#include "TolmMac/App/AccountSlice.h"

#include "TolmMac/App/AnnouncedValue.h"

namespace tolm {

// The id is read before `value` is moved from. Going from loading to signed out leaves it empty
// both times, so just `accountChanged` goes out.
void AccountSlice::setAccount(AccountState value) {
    const std::optional<QString> newId = value.userId();
    if (m_account.userId() == newId) {
        assignAnnounced(*this, m_account, std::move(value), &AccountSlice::accountChanged);
        return;
    }
    Q_EMIT userChanging(newId);
    assignAnnounced(*this, m_account, std::move(value), &AccountSlice::accountChanged);
    Q_EMIT userChanged();
}

void AccountSlice::setSigningIn(bool value) {
    assignAnnounced(*this, m_signingIn, value, &AccountSlice::signingInChanged);
}

void AccountSlice::setSignInError(std::optional<QString> value) {
    assignAnnounced(*this, m_signInError, std::move(value), &AccountSlice::signInErrorChanged);
}

void AccountSlice::setEmailCodeSent(bool value) {
    assignAnnounced(*this, m_emailCodeSent, value, &AccountSlice::emailCodeSentChanged);
}

} // namespace tolm
