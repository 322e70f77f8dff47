/*
 * Runs the auth service against a sign-in server on loopback, with one manual clock shared by
 * server, transport and service so that they agree on the time. SetUp starts the server before
 * building the service, because the environment takes its address from the running server. Tests
 * then sign in, turn a failed task into text they can compare, and read back the user after each
 * change signal.
 */
#pragma once

#include "TolmCore/Error.h"
#include "TolmMac/Auth/AuthService.h"
#include "TolmMac/Support/HttpTransport.h"
#include "devservice/DevService.h"
#include "testsupport/Auth/MemorySessionStore.h"
#include "testsupport/ManualClock.h"
#include "testsupport/RunTask.h"

#include <functional>
#include <gtest/gtest.h>

// Readable sentences in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace tolm::testing {

inline const QString standInKey = QStringLiteral("test-anon-key");

// The sign-in stand-in on loopback, a transport on virtual time, an in-memory keychain and an auth
// service over them.
class AuthFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        service.auth().setApiKey(standInKey);
        auth = makeService();
    }

    AppEnvironment environment(const QString& key = standInKey) const {
        AppEnvironment environment;
        environment.kind = AppEnvironment::Kind::development;
        environment.supabaseURL = service.origin();
        environment.supabaseKey = key;
        environment.oauthCallbackScheme = QStringLiteral("tolm");
        environment.oauthRedirect = QStringLiteral("tolm://auth-callback");
        return environment;
    }

    std::unique_ptr<AuthService> makeService(const QString& key = standInKey) {
        auto made = std::make_unique<AuthService>(environment(key), store, transport, clock);
        // Connected after construction, so a change signalled by the constructor is not heard. The
        // lambda holds the raw pointer because ownership passes to the caller. Services made later
        // append to the same list.
        QObject::connect(made.get(), &AuthService::currentUserChanged,
                         [this, service = made.get()] { heard.push_back(service->currentUser()); });
        return made;
    }

    // Signs in through the e-mail code the stand-in "sends".
    AuthUser signIn(const QString& email = QStringLiteral("ada@example.com")) {
        runTask(auth->sendEmailCode(email));
        // The code is read only after the send has finished; before that there may be none to
        // dereference.
        return runTask(auth->verifyEmailCode(email, *service.auth().lastCode(email)));
    }

    // The sentence of a failed task, or "cancelled" for a cancellation.
    template <typename T> QString failureOf(QCoro::Task<T> task) {
        try {
            runTask(std::move(task));
        } catch (const Cancelled&) {
            return QStringLiteral("cancelled");
        } catch (const Error& error) {
            return error.message();
        }
        // Success gives text too, so a wrong outcome shows up in the comparison. Other exception
        // types pass through to the test.
        return QStringLiteral("no failure");
    }

    // Members are destroyed in reverse order, so the service goes before the store, transport and
    // clock it was given.
    ManualClock clock;
    devservice::DevService service{clock};
    HttpTransport transport{clock};
    MemorySessionStore store;
    std::unique_ptr<AuthService> auth;
    std::vector<std::optional<AuthUser>> heard;
};

} // namespace tolm::testing
