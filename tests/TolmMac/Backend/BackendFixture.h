#pragma once

#include "TolmCore/Error.h"
#include "TolmMac/Auth/AuthService.h"
#include "TolmMac/Backend/BackendClient.h"
#include "TolmMac/Backend/BackendError.h"
#include "TolmMac/Support/HttpTransport.h"
#include "devservice/DevService.h"
#include "testsupport/Auth/MemorySessionStore.h"
#include "testsupport/ManualClock.h"
#include "testsupport/RunTask.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

// Readable sentences in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace tolm::testing {

// The stand-in on loopback with a signed-in user, a real auth service as the token source (each call and
// its force flag recorded), and a backend client pointed at the stand-in.
class BackendFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        service.auth().setApiKey(QStringLiteral("test-anon-key"));
        AppEnvironment signIn;
        signIn.supabaseURL = service.origin();
        signIn.supabaseKey = QStringLiteral("test-anon-key");
        auth = std::make_unique<AuthService>(signIn, store, transport, clock);
        const QString email = QStringLiteral("ada@example.com");
        runTask(auth->sendEmailCode(email));
        userId = runTask(auth->verifyEmailCode(email, *service.auth().lastCode(email))).id;
        client = makeClient(service.origin());
        service.clearReceived();
    }

    std::unique_ptr<BackendClient> makeClient(const QUrl& apiBaseURL) {
        AppEnvironment environment;
        environment.apiBaseURL = apiBaseURL;
        return std::make_unique<BackendClient>(transport, environment, [this](bool forceRefresh) {
            forced.push_back(forceRefresh);
            return auth->accessToken(forceRefresh);
        });
    }

    devservice::MacAccount& account() { return service.macs().account(userId); }

    // Requests that reached the service's own endpoints (sign-in traffic left out).
    QList<devservice::ServerRequest> serviceRequests() const {
        return service.receivedRequestsUnder(QStringLiteral("/v1/"));
    }

    // The error a task failed with; the test fails when it did not fail with that type.
    template <typename E, typename T> std::optional<E> failure(QCoro::Task<T> task) {
        try {
            runTask(std::move(task));
        } catch (const E& error) {
            return error;
        } catch (const std::exception& error) {
            ADD_FAILURE() << "failed otherwise: " << error.what();
            return std::nullopt;
        }
        ADD_FAILURE() << "did not fail";
        return std::nullopt;
    }

    template <typename T> QString sentence(QCoro::Task<T> task) {
        const auto error = failure<Error>(std::move(task));
        return error ? error->message() : QString();
    }

    ManualClock clock;
    devservice::DevService service{clock};
    HttpTransport transport{clock};
    MemorySessionStore store;
    std::unique_ptr<AuthService> auth;
    QString userId;
    std::unique_ptr<BackendClient> client;
    std::vector<bool> forced;
};

} // namespace tolm::testing
