/*
 * Runs sign-in, email codes and sign-out as coroutines and writes their outcome into the app
 * model. The sign-in flows raise the signing-in flag and clear the old error, await the service,
 * record the result or a sentence, and lower the flag last. Changes reported by the auth service
 * take a second path, through the event loop to accountReported(), so both paths may handle the
 * same change. After each await a QPointer shows whether this object still exists; if it does not,
 * the flow ends without touching its members.
 */
#include "TolmMac/App/AccountFlows.h"

#include "TolmCore/AssistantConversationState.h"
#include "TolmCore/Error.h"
#include "TolmCore/Failure.h"
#include "TolmMac/App/AccountSlice.h"
#include "TolmMac/App/AppModel.h"
#include "TolmMac/App/SessionSlice.h"
#include "TolmMac/Auth/AuthService.h"
#include "TolmMac/Auth/WebSignIn.h"
#include "TolmMac/Backend/AssistantSocket.h"
#include "TolmMac/Chat/TolmChatStore.h"
#include "TolmMac/Support/DetachedTask.h"

#include <QPointer>

namespace tolm {

namespace {

// The sentence of a failure; nothing for a cancellation.
std::optional<QString> sentence(const std::exception_ptr& failure) {
    // The callers treat this empty result differently: signIn() then shows no error, while the
    // email flows put the general sentence in its place.
    if (Failure::isCancellation(failure)) {
        return std::nullopt;
    }
    return Failure::sentence(failure, QStringLiteral("Sign-in did not complete. Try again."));
}

} // namespace

AccountFlows::AccountFlows(AppModel& model, QObject* parent)
    : QObject(parent)
    , m_model(model) {}

void AccountFlows::installListener() {
    QPointer<AccountFlows> self(this);
    AuthService& auth = m_model.auth();
    // Removes the connection of an earlier call; otherwise installing twice would report each
    // change twice.
    disconnect(&auth, &AuthService::currentUserChanged, this, nullptr);
    connect(&auth, &AuthService::currentUserChanged, this, [self, &auth] {
        // The user is copied when the signal fires, and the report runs later from the event loop,
        // not inside the emitting call. It therefore carries the account of that moment, even if
        // the account changes before it is handled.
        QMetaObject::invokeMethod(
            self.data(),
            [self, user = auth.currentUser()] {
                if (self) {
                    self->accountReported(user);
                }
            },
            Qt::QueuedConnection);
    });
    disconnect(&auth, &AuthService::sessionStoreFailed, this, nullptr);
    connect(&auth, &AuthService::sessionStoreFailed, this,
            [this](const QString& sentence) { m_model.showNotice(Notice::Tone::warning, sentence); });
}

void AccountFlows::accountReported(const std::optional<AuthUser>& user) {
    if (user) {
        m_model.accountSlice().setAccount(AccountState::signedIn(*user));
        return;
    }
    // Must be tested before the account is overwritten below. A report without a user gives no
    // warning when the app was already signed out, for example after signOut() has finished first.
    if (m_model.account().isSignedIn()) {
        m_model.showNotice(Notice::Tone::warning, signedOutNotice);
    }
    m_model.accountSlice().setAccount(AccountState::signedOut());
    clearSignedOutState();
}

// Both accountReported() and signOut() call this, so it can run twice for one sign-out and has to
// stay repeatable.
void AccountFlows::clearSignedOutState() {
    m_model.socket().disable();
    m_model.forgetSnapshots();
    m_model.sessionSlice().setSnapshot(MacSnapshot::empty());
    m_model.sessionSlice().setSnapshotLoaded(false);
    m_model.sessionSlice().setLink(LinkState());
}

QCoro::Task<> AccountFlows::afterSignIn() {
    QPointer<AccountFlows> self(this);
    // Remembered to notice a change of account during the refresh; the account must already be set
    // when this flow starts.
    const std::optional<QString> userId = m_model.account().userId();
    LocalStats stats = m_model.stats();
    stats.markActive(m_model.services().clock.now());
    m_model.setStats(stats);
    m_model.startProfileRefresh(false);
    co_await m_model.refresh();
    // If the user signed out or another account came in while the refresh ran, automatic setup
    // must not start on behalf of the earlier one.
    if (!self || m_model.account().userId() != userId) {
        co_return;
    }
    // Started, not awaited: the first sign-in must not wait for a whole connector setup.
    runDetached(&m_model, [&model = m_model] { return model.startAutomaticSetup(); });
}

// Sets the account at once instead of waiting for the queued report, because afterSignIn() reads
// the user id from it.
void AccountFlows::signedIn(const AuthUser& user) {
    m_model.accountSlice().setAccount(AccountState::signedIn(user));
}

QCoro::Task<> AccountFlows::signIn(OAuthProvider provider) {
    QPointer<AccountFlows> self(this);
    m_model.accountSlice().setSigningIn(true);
    m_model.accountSlice().setSignInError(std::nullopt);
    std::optional<AuthUser> user;
    std::exception_ptr failure;
    try {
        user = co_await m_model.webSignIn().signIn(provider, &m_model.auth(), m_model.environment());
    } catch (...) {
        // The exception is kept and handled after the check of self, so a failure that arrives
        // once this object is gone does not reach m_model.
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (user) {
        signedIn(*user);
        co_await afterSignIn();
        if (!self) {
            co_return;
        }
    } else {
        // After a cancellation the sentence is empty, so the error stays cleared and the flow ends
        // silently.
        m_model.accountSlice().setSignInError(sentence(failure));
    }
    // Reached after success and failure alike. On success the flag has stayed up through the
    // refresh in afterSignIn(), not just until the user was known.
    m_model.accountSlice().setSigningIn(false);
}

QCoro::Task<> AccountFlows::sendEmailCode(QString email) {
    QPointer<AccountFlows> self(this);
    m_model.accountSlice().setSigningIn(true);
    m_model.accountSlice().setSignInError(std::nullopt);
    std::exception_ptr failure;
    try {
        co_await m_model.auth().sendEmailCode(email);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        m_model.accountSlice().setSignInError(
            sentence(failure).value_or(QStringLiteral("Sign-in did not complete. Try again.")));
    } else {
        // Set only after a successful send; a failed one leaves the flag as it was, so a repeated
        // send that fails does not undo an earlier one.
        m_model.accountSlice().setEmailCodeSent(true);
    }
    m_model.accountSlice().setSigningIn(false);
}

QCoro::Task<> AccountFlows::verifyEmailCode(QString email, QString code) {
    QPointer<AccountFlows> self(this);
    m_model.accountSlice().setSigningIn(true);
    m_model.accountSlice().setSignInError(std::nullopt);
    std::optional<AuthUser> user;
    std::exception_ptr failure;
    try {
        user = co_await m_model.auth().verifyEmailCode(email, code);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (user) {
        signedIn(*user);
        // Cleared only once the code is accepted; after a failed attempt the flag is left alone.
        m_model.accountSlice().setEmailCodeSent(false);
        co_await afterSignIn();
        if (!self) {
            co_return;
        }
    } else {
        m_model.accountSlice().setSignInError(
            sentence(failure).value_or(QStringLiteral("Sign-in did not complete. Try again.")));
    }
    m_model.accountSlice().setSigningIn(false);
}

QCoro::Task<> AccountFlows::signOut() {
    QPointer<AccountFlows> self(this);
    // These steps come before the await, so setup, chat, profile and socket of the old account are
    // dealt with while the service is still signing out.
    m_model.cancelAutomaticSetup();
    m_model.chat().reset(std::nullopt);
    m_model.profile().reset(std::nullopt);
    m_model.socket().disable();
    co_await m_model.auth().signOut();
    if (!self) {
        co_return;
    }
    // The auth service's report comes on the event loop; whichever of the two finds the user still signed
    // in says so, once.
    if (m_model.account().isSignedIn()) {
        m_model.showNotice(Notice::Tone::warning, signedOutNotice);
    }
    m_model.accountSlice().setAccount(AccountState::signedOut());
    clearSignedOutState();
    // These two steps belong to a sign-out asked for here; accountReported() does not take them.
    m_model.setPage(AppPage::home);
    m_model.setOpenSessionKey(std::nullopt);
}

void AccountFlows::setEmailCodeSent(bool sent) {
    m_model.accountSlice().setEmailCodeSent(sent);
}

} // namespace tolm
