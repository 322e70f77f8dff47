/*
 * Exercises the auth endpoints of a DevService over HTTP: email codes, token refresh, the user
 * lookup, logout and the authorize redirect. Each test starts its own service, and the service and
 * the transport share one manual clock, so an hour of token life passes by advancing that clock.
 * Requests go out through call(), which waits for the reply and hands it back whatever its status;
 * json() then opens the body. Users and sessions that a test needs beforehand are put in directly
 * through service.auth(), without a request.
 */
#include "TolmCore/PKCE.h"
#include "TolmMac/Support/HttpTransport.h"
#include "devservice/DevService.h"
#include "testsupport/ManualClock.h"
#include "testsupport/RunTask.h"

#include <QJsonDocument>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

using tolm::HttpRequest;
using tolm::HttpResponse;
using tolm::devservice::DevService;
using tolm::testing::ManualClock;
using tolm::testing::runTask;

const QByteArray key = "stand-in-key";

class AuthStandInTest : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so no test talks to a service that
    // did not start. The key set here is the one call() sends with its requests.
    void SetUp() override {
        ASSERT_TRUE(service.start());
        service.auth().setApiKey(QString::fromUtf8(key));
    }

    // The path is appended to the origin as text, so it must start with a slash and carry its
    // query already percent-encoded. The body is used for POST alone, and an empty token leaves
    // the Authorization header out.
    HttpResponse call(const QByteArray& method, const QString& pathAndQuery, const QJsonObject& body = {},
                      const QString& token = {}) {
        HttpRequest request;
        request.method = method;
        request.url = QUrl(service.origin().toString() + pathAndQuery);
        // The authorize test has to see the 302 itself. Its target has the scheme tolm, which is
        // no address to fetch over HTTP.
        request.redirects = HttpRequest::Redirects::none;
        request.setHeader("apikey", key);
        if (!token.isEmpty()) {
            request.setHeader("Authorization", "Bearer " + token.toUtf8());
        }
        // A POST without a body argument still sends an empty JSON object, as the logout call
        // does.
        if (method == "POST") {
            request.setHeader("Content-Type", "application/json");
            request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        }
        return runTask(transport.send(request));
    }

    // A body that is not a JSON object gives an empty object, so a lookup in it yields an empty
    // value and the comparison fails without a crash.
    static QJsonObject json(const HttpResponse& response) {
        return QJsonDocument::fromJson(response.body).object();
    }

    // Declared first because the two members below are built with it; members are destroyed in
    // reverse order, so it also outlives them.
    ManualClock clock;
    DevService service{clock};
    tolm::HttpTransport transport{clock};
};

TEST_F(AuthStandInTest, SendsACodeAndSignsInWithItOnce) {
    // The code is picked up from the signal, in the same process, where a real user would read it
    // in a mail.
    QStringList sent;
    QObject::connect(&service.auth(), &tolm::devservice::AuthStandIn::emailCodeSent,
                     [&](const QString&, const QString& code) { sent.append(code); });
    EXPECT_EQ(call("POST", "/auth/v1/otp", {{"email", "Ada@Example.com"}, {"create_user", true}}).status,
              200);
    // Has to stop the test on failure, since first() must not be called on an empty list.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().size(), 6);
    // The address is in lower case here but was mixed in the request for the code: both spellings
    // must lead to the same pending code and user.
    const QJsonObject verify{{"type", "email"}, {"email", "ada@example.com"}, {"token", sent.first()}};
    const HttpResponse signedIn = call("POST", "/auth/v1/verify", verify);
    ASSERT_EQ(signedIn.status, 200);
    EXPECT_EQ(json(signedIn).value("user").toObject().value("email").toString(), "ada@example.com");
    // The clock counts milliseconds and the reply seconds. At 5000 ms the expected value is 5 +
    // 3600 = 3605.
    EXPECT_EQ(json(signedIn).value("expires_at").toInteger(), clock.nowMilliseconds() / 1000 + 3600);
    // The very same body is sent again, so only the earlier use of the code can explain the
    // refusal.
    const HttpResponse again = call("POST", "/auth/v1/verify", verify);
    EXPECT_EQ(again.status, 403);
    EXPECT_EQ(json(again).value("error_code").toString(), "otp_expired");
}

TEST_F(AuthStandInTest, RotatesRefreshTokensAndRefusesAUsedOne) {
    const QString id = service.auth().seedUser({{}, "grace@example.com", {}, {}, {}, {}, {}});
    const auto tokens = service.auth().issueSession(id);
    const QJsonObject body{{"refresh_token", tokens.refreshToken}};
    const HttpResponse first = call("POST", "/auth/v1/token?grant_type=refresh_token", body);
    ASSERT_EQ(first.status, 200);
    EXPECT_NE(json(first).value("refresh_token").toString(), tokens.refreshToken);
    const HttpResponse reused = call("POST", "/auth/v1/token?grant_type=refresh_token", body);
    EXPECT_EQ(reused.status, 400);
    EXPECT_EQ(json(reused).value("error_code").toString(), "refresh_token_already_used");
    // Both calls count, the one that was granted and the one that was refused.
    EXPECT_EQ(service.auth().refreshGrants(), 2);
}

TEST_F(AuthStandInTest, GuardsTheUserWithKeyAndToken) {
    const QString id = service.auth().seedUser({{}, "grace@example.com", QString("Grace"), {}, {}, {}, {}});
    const auto tokens = service.auth().issueSession(id);
    EXPECT_EQ(json(call("GET", "/auth/v1/user", {}, tokens.accessToken)).value("id").toString(), id);

    // Built by hand because call() adds the API key to everything it sends. The token is still
    // valid at this point, so the 401 comes from the absent key.
    HttpRequest keyless;
    keyless.url = QUrl(service.origin().toString() + "/auth/v1/user");
    keyless.setHeader("Authorization", "Bearer " + tokens.accessToken.toUtf8());
    EXPECT_EQ(runTask(transport.send(keyless)).status, 401);

    // Exactly the token's lifetime of 3600 seconds, so a token is already refused at the moment it
    // expires and not only after it.
    clock.advance(3600 * 1000);
    EXPECT_EQ(call("GET", "/auth/v1/user", {}, tokens.accessToken).status, 401);
    // The first token has run out by now and could not show the effect of expireAccessTokens(). A
    // new one is valid by the clock, so its refusal is due to that call.
    const auto fresh = service.auth().issueSession(id);
    service.auth().expireAccessTokens();
    EXPECT_EQ(call("GET", "/auth/v1/user", {}, fresh.accessToken).status, 401);
}

TEST_F(AuthStandInTest, LogoutEndsTheWholeSession) {
    const QString id = service.auth().seedUser({{}, "grace@example.com", {}, {}, {}, {}, {}});
    const auto tokens = service.auth().issueSession(id);
    EXPECT_EQ(call("POST", "/auth/v1/logout?scope=local", {}, tokens.accessToken).status, 204);
    EXPECT_EQ(call("GET", "/auth/v1/user", {}, tokens.accessToken).status, 401);
    // The refresh token must end along with the access token, or the client could obtain a new
    // session after logging out.
    EXPECT_EQ(
        call("POST", "/auth/v1/token?grant_type=refresh_token", {{"refresh_token", tokens.refreshToken}})
            .status,
        400);
}

TEST_F(AuthStandInTest, AuthorizeRedirectsWithACodeBoundToTheChallenge) {
    const auto pkce = tolm::PKCE::generate();
    const QString authorize = "/auth/v1/authorize?provider=apple&redirect_to=tolm%3A%2F%2Fauth-callback"
                              "&code_challenge=" +
                              pkce.challenge + "&code_challenge_method=s256";
    const HttpResponse redirect = call("GET", authorize);
    ASSERT_EQ(redirect.status, 302);
    const QUrl callback = QUrl::fromEncoded(*redirect.header("Location"));
    EXPECT_EQ(callback.scheme(), "tolm");
    const QString code = QUrlQuery(callback).queryItemValue("code");
    // A freshly generated verifier does not match the challenge sent above. The failed attempt
    // uses the code up, which is why the right verifier then gets 404 and not 200.
    EXPECT_EQ(call("POST", "/auth/v1/token?grant_type=pkce",
                   {{"auth_code", code}, {"code_verifier", tolm::PKCE::generate().verifier}})
                  .status,
              400);
    // A code is good for one exchange only, right or wrong.
    EXPECT_EQ(call("POST", "/auth/v1/token?grant_type=pkce",
                   {{"auth_code", code}, {"code_verifier", pkce.verifier}})
                  .status,
              404);

    // A second authorize call with the same challenge is needed to get an unused code for the
    // exchange that should succeed.
    const QString next =
        QUrlQuery(QUrl::fromEncoded(*call("GET", authorize).header("Location"))).queryItemValue("code");
    const HttpResponse exchanged = call("POST", "/auth/v1/token?grant_type=pkce",
                                        {{"auth_code", next}, {"code_verifier", pkce.verifier}});
    EXPECT_EQ(exchanged.status, 200);
    EXPECT_EQ(json(exchanged).value("user").toObject().value("email").toString(), "apple.user@example.com");

    // A redirect target on a foreign https host is turned down with 400, so no code is sent there.
    EXPECT_EQ(call("GET", "/auth/v1/authorize?provider=apple&redirect_to=https%3A%2F%2Fevil.example"
                          "&code_challenge=x&code_challenge_method=s256")
                  .status,
              400);
}

TEST_F(AuthStandInTest, RecordsRequestsAndPlaysInjectedFailures) {
    // Failures for the same path queue up and are played in the order given, one request each: 429
    // first, then the malformed body, then normal service.
    service.failNext("/auth/v1/otp", 429, R"({"error_code":"over_email_send_rate_limit"})");
    service.inject({tolm::devservice::Failure::Kind::malformed, "POST", "/auth/v1/otp", 0, {}, 1});
    EXPECT_EQ(call("POST", "/auth/v1/otp", {{"email", "a@b.co"}}).status, 429);
    const HttpResponse malformed = call("POST", "/auth/v1/otp", {{"email", "a@b.co"}});
    EXPECT_EQ(malformed.status, 200);
    // The status alone looks like success; only parsing the body reveals this failure.
    EXPECT_TRUE(QJsonDocument::fromJson(malformed.body).isNull());
    EXPECT_EQ(call("POST", "/auth/v1/otp", {{"email", "a@b.co"}, {"create_user", true}}).status, 200);
    // Requests answered by an injected failure are recorded too, so the normal one is third, at
    // index 2.
    ASSERT_EQ(service.receivedRequests("/auth/v1/otp").size(), 3);
    EXPECT_EQ(service.receivedRequests("/auth/v1/otp").at(2).jsonBody().value("create_user").toBool(), true);
}

} // namespace
