/*
 * Checks the hosted sign-in client at two levels. Tables and direct calls cover its static parts:
 * error bodies turned into sentences, e-mail addresses normalised or refused, and token replies
 * decoded. The fixture tests then run the client's tasks against the local server and look at what
 * arrived there, or at the sentence a scripted failure produces. The expected error sentences are
 * shared by both levels, so a change of wording needs one edit here.
 */
#include "TolmMac/Auth/HostedAuthClient.h"

#include "AuthTestFixture.h"
#include "TolmCore/PKCE.h"
#include "TolmMac/Auth/AuthHTTPError.h"
#include "TolmMac/Support/UserFacingError.h"

#include <QJsonDocument>
#include <QUrlQuery>

namespace {

using tolm::HostedAuthClient;
using tolm::TokenResponse;
using tolm::testing::runTask;

// The name serves as the test's suffix and as its printed value, so it must be unique in the table
// and hold only letters, digits or underscores.
struct ErrorRow {
    const char* name;
    int status;
    QByteArray body;
    QString sentence;
    friend void PrintTo(const ErrorRow& row, std::ostream* out) { *out << row.name; }
};

const QString tooMany = "Too many attempts. Wait a minute, then try again.";
const QString codeWrong = "That code didn't match or has expired. Request a new code.";
const QString noSignups = "New accounts are unavailable right now. Try again later.";
const QString noEmail = "Email sign-in is unavailable right now. Try Apple or Google.";
const QString tooLong = "Sign-in took too long. Try again.";
const QString generic = "Sign-in did not complete. Try again.";

class ErrorTable : public ::testing::TestWithParam<ErrorRow> {};

TEST_P(ErrorTable, GivesOneSentence) {
    const ErrorRow& row = GetParam();
    EXPECT_EQ(HostedAuthClient::readableError(row.body, row.status), row.sentence);
}

// The rows fix the order of the checks. Status 429 decides before the body is read. A numeric code
// is passed over for the message, where "EXPIRED" matches in any case. error_code wins over code:
// otp_disabled gives the e-mail sentence although code says signup_disabled. msg hides message, so
// "nothing" ends in the general sentence. Message text is tested before the flow codes:
// flow_state_expired with "flow expired" counts as a wrong code, but with "gone" it means sign-in
// took too long.
INSTANTIATE_TEST_SUITE_P(
    Rows, ErrorTable,
    ::testing::Values(
        ErrorRow{"Status429AnyBody", 429, "<html>", tooMany}, ErrorRow{"Status429Empty", 429, "", tooMany},
        ErrorRow{"EmailRateCode", 400, R"({"error_code":"over_email_send_rate_limit"})", tooMany},
        ErrorRow{"RequestRateCode", 400, R"({"code":"over_request_rate_limit"})", tooMany},
        ErrorRow{"OtpExpiredCode", 403, R"({"error_code":"otp_expired"})", codeWrong},
        ErrorRow{"NumericCodeExpiredMessage", 401, R"({"code":401,"msg":"Token has EXPIRED"})", codeWrong},
        ErrorRow{"InvalidTokenMessage", 400, R"({"message":"invalid refresh token"})", codeWrong},
        ErrorRow{"ErrorCodeBeatsCode", 400, R"({"error_code":"otp_disabled","code":"signup_disabled"})",
                 noEmail},
        ErrorRow{"MsgBeatsMessage", 400, R"({"msg":"nothing","message":"signups not allowed"})", generic},
        ErrorRow{"DescriptionRead", 400, R"({"error_description":"Signups not allowed for this"})",
                 noSignups},
        ErrorRow{"SignupDisabledCode", 422, R"({"code":"signup_disabled"})", noSignups},
        ErrorRow{"FlowExpiredWithExpiredMessage", 400,
                 R"({"code":"flow_state_expired","msg":"flow expired"})", codeWrong},
        ErrorRow{"FlowExpiredOtherMessage", 400, R"({"code":"flow_state_expired","msg":"gone"})", tooLong},
        ErrorRow{"FlowNotFound", 404, R"({"error_code":"flow_state_not_found"})", tooLong},
        ErrorRow{"NotJson500", 500, "Internal error", generic}, ErrorRow{"ArrayBody", 400, "[1,2]", generic}),
    [](const auto& info) { return std::string(info.param.name); });

// An absent accepted value means the address must be refused; otherwise it holds the normalised
// form.
struct EmailRow {
    const char* name;
    QString text;
    std::optional<QString> accepted;
    friend void PrintTo(const EmailRow& row, std::ostream* out) { *out << row.name; }
};

class EmailCheck : public ::testing::TestWithParam<EmailRow> {};

TEST_P(EmailCheck, NormalisesOrRefuses) {
    const EmailRow& row = GetParam();
    if (row.accepted) {
        EXPECT_EQ(HostedAuthClient::validEmail(row.text), *row.accepted);
    } else {
        try {
            HostedAuthClient::validEmail(row.text);
            // FAIL records the failure and returns; it does not throw by default, so the catch
            // below cannot mistake it for a refusal.
            FAIL() << "accepted";
        } catch (const tolm::UserFacingError& error) {
            EXPECT_EQ(error.message(), "Enter a valid email address.");
        }
    }
}

// "@example.com" has 12 characters, so 242 + 12 = 254, the longest address accepted. The next row
// adds one letter and is refused.
const QString longLocal(242, 'a');

INSTANTIATE_TEST_SUITE_P(
    Rows, EmailCheck,
    ::testing::Values(EmailRow{"TrimmedAndLowered", " \n Ada@Example.COM \t", QString("ada@example.com")},
                      EmailRow{"At254Characters", longLocal + "@example.com", longLocal + "@example.com"},
                      EmailRow{"At255Characters", longLocal + "a@example.com", std::nullopt},
                      EmailRow{"TwoAts", "a@b@c.com", std::nullopt},
                      EmailRow{"InnerSpace", "a b@c.com", std::nullopt},
                      EmailRow{"NoDotAfterAt", "a@bcom", std::nullopt}, EmailRow{"Empty", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing or null refresh token refuses the whole reply, and so does a wrong type, even deep
// inside the user: a number as an identity or as a name is not skipped.
TEST(TokenReplies, DecodeStrictlyAndReadTheUser) {
    const auto decode = [](const char* json) { return TokenResponse::decode(QByteArray(json)); };
    EXPECT_FALSE(decode(R"({"access_token":"a"})"));
    EXPECT_FALSE(decode(R"({"access_token":"a","refresh_token":null})"));
    EXPECT_FALSE(decode(R"({"access_token":"a","refresh_token":"r","expires_in":"60"})"));
    EXPECT_FALSE(decode(R"({"access_token":"a","refresh_token":"r","user":{"id":"u","identities":[3]}})"));
    EXPECT_FALSE(
        decode(R"({"access_token":"a","refresh_token":"r","user":{"id":"u","user_metadata":{"name":1}}})"));
    // Fractional lifetimes and unknown keys are accepted. "Named" is not used because full_name is
    // present, so the display name falls back to "e", the part of the address before the @. The
    // avatar search passes over the plain http address, the one carrying a user and password, and
    // the identity with null data, then takes the https picture of the second identity.
    const auto reply = decode(R"({"access_token":"a","refresh_token":"r","expires_in":120.5,"other":{},
        "user":{"id":"u","email":"e@x.y","user_metadata":{"full_name":"","name":"Named",
        "avatar_url":"http://insecure/a.png","picture":"https://user:pw@x/p.png"},
        "identities":[{"identity_data":null},{"identity_data":{"picture":"https://id.example/p.png"}}]}})");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->expiresIn, 120.5);
    const tolm::AuthUser user = reply->user->authUser();
    EXPECT_EQ(user.name, QString(""));
    EXPECT_EQ(user.displayName(), "e");
    EXPECT_EQ(user.avatarURL, QUrl("https://id.example/p.png"));
}

class HostedAuthRequests : public tolm::testing::AuthFixture {
protected:
    void SetUp() override {
        // The base must run first: environment() needs the started server. The client built here
        // is separate from the service in auth, and is destroyed before the transport it uses.
        AuthFixture::SetUp();
        made = std::make_unique<HostedAuthClient>(environment(), transport);
    }

    std::unique_ptr<HostedAuthClient> made;
    HostedAuthClient& client() { return *made; }
};

TEST_F(HostedAuthRequests, PostsCarryTheKeyAndJsonButNoAuthorization) {
    runTask(client().sendEmailCode("ada@example.com"));
    const auto requests = service.receivedRequests("/auth/v1/otp");
    // Stops the test unless exactly one request arrived, which also makes first() valid below.
    ASSERT_EQ(requests.size(), 1);
    const auto& request = requests.first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("apikey"), tolm::testing::standInKey.toUtf8());
    EXPECT_EQ(request.header("Content-Type"), QByteArray("application/json"));
    EXPECT_FALSE(request.header("Authorization"));
    // Compares the whole object, so an extra field fails as well.
    EXPECT_EQ(request.jsonBody(), (QJsonObject{{"email", "ada@example.com"}, {"create_user", true}}));
}

TEST_F(HostedAuthRequests, ProfileAndSignOutCarryTheTokenButNoContentType) {
    // The user and session are placed directly in the server, so no sign-in is needed to obtain a
    // token.
    const QString id = service.auth().seedUser({{}, "grace@example.com", "Grace", {}, {}, {}, {}});
    const auto tokens = service.auth().issueSession(id);
    EXPECT_EQ(runTask(client().user(tokens.accessToken)).id, id);
    runTask(client().signOut(tokens.accessToken));
    for (const QString path : {"/auth/v1/user", "/auth/v1/logout"}) {
        // value(0) gives a default request when none arrived, so a missing call fails the header
        // check instead of reading past the end.
        const auto request = service.receivedRequests(path).value(0);
        EXPECT_EQ(request.header("Authorization"), "Bearer " + tokens.accessToken.toUtf8())
            << path.toStdString();
        EXPECT_FALSE(request.header("Content-Type")) << path.toStdString();
    }
    EXPECT_EQ(service.receivedRequests("/auth/v1/logout").value(0).query.toString(), "scope=local");
    // The session has ended on the server.
    EXPECT_EQ(failureOf(client().user(tokens.accessToken)), "The profile could not be loaded.");
}

TEST_F(HostedAuthRequests, AnEmptyKeyStopsBeforeAnyTraffic) {
    HostedAuthClient keyless(environment(QString()), transport);
    EXPECT_EQ(failureOf(keyless.sendEmailCode("ada@example.com")),
              "This build of Tolm is missing its sign-in settings.");
    // Without a path this covers requests to any address, including those the fixture's own setup
    // might have made.
    EXPECT_TRUE(service.receivedRequests().isEmpty());
}

// Each failure is set just before the call that meets it. The token and verify paths are used
// twice, so the first failure must be spent before the next is set.
TEST_F(HostedAuthRequests, MapsFailuresByRequest) {
    service.failNext("/auth/v1/token", 400, R"({"error_code":"refresh_token_already_used"})");
    // Caught by type here because failureOf keeps only the sentence, and the status must survive
    // as well. This error code has no sentence of its own, so the general one is expected.
    try {
        runTask(client().tokenRequest("refresh_token", {{"refresh_token", "r"}}));
        FAIL() << "no failure";
    } catch (const tolm::AuthHTTPError& error) {
        EXPECT_EQ(error.status(), 400);
        EXPECT_EQ(error.message(), generic);
    }
    service.failNext("/auth/v1/token", 429);
    EXPECT_EQ(failureOf(client().tokenRequest("pkce", {{"auth_code", "c"}})), tooMany);
    service.failNext("/auth/v1/verify", 403, R"({"error_code":"otp_expired"})");
    EXPECT_EQ(failureOf(client().verifyEmailCode("ada@example.com", "123456")), codeWrong);
    service.inject({tolm::devservice::Failure::Kind::malformed, {}, "/auth/v1/verify", 0, {}, 1});
    EXPECT_EQ(failureOf(client().verifyEmailCode("ada@example.com", "123456")),
              "Sign-in returned an unexpected response. Try again.");
    service.inject({tolm::devservice::Failure::Kind::drop, {}, "/auth/v1/otp", 0, {}, 2});
    EXPECT_EQ(failureOf(client().sendEmailCode("ada@example.com")),
              "Could not reach Tolm. Check your connection and try again.");
}

TEST_F(HostedAuthRequests, BuildsTheBrowserAddress) {
    // A fixed verifier makes the challenge repeatable. It has 44 characters, just above the
    // minimum of 43 that PKCE allows.
    const auto pkce = tolm::PKCE::pair("verifier-verifier-verifier-verifier-verifier");
    const QUrl url = client().authorizationURL(tolm::OAuthProvider::google, pkce);
    EXPECT_EQ(url.path(), "/auth/v1/authorize");
    // The encoded form is compared to prove that the callback's colon and slashes are escaped
    // inside redirect_to; the order of the parameters counts too.
    EXPECT_EQ(url.query(QUrl::FullyEncoded),
              "provider=google&redirect_to=tolm%3A%2F%2Fauth-callback&code_challenge=" + pkce.challenge +
                  "&code_challenge_method=s256");
    // The address is handed to a browser, so it may carry the challenge, a hash of the verifier,
    // but not the verifier itself.
    EXPECT_FALSE(url.toString().contains(pkce.verifier));
}

} // namespace
