#include "BackendFixture.h"
#include "TolmCore/MacSnapshotDecoder.h"
#include "TolmCore/SnapshotDecodingError.h"
#include "TolmMac/Support/Bundle.h"
#include "TolmMac/Support/UserFacingError.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

using tolm::BackendError;
using tolm::MacDevice;
using tolm::MacSnapshot;
using tolm::UserFacingError;
using tolm::testing::BackendFixture;
using tolm::testing::runTask;
using tolm::testing::waitUntil;

const QString expired = "Your Tolm sign-in expired. Sign in again.";
const QString unreachable = "Could not reach Tolm. Check your connection.";

// Keeps the outcome of a request whose caller does not wait for it.
QCoro::Task<> keepOutcome(QCoro::Task<QByteArray> request, std::shared_ptr<std::exception_ptr> outcome) {
    try {
        co_await request;
    } catch (...) {
        *outcome = std::current_exception();
    }
}

MacDevice device(const QString& id) {
    return MacDevice{id, "Studio", true, true, true, false, std::nullopt, false};
}

class BackendClientTest : public BackendFixture {
protected:
    QCoro::Task<QByteArray> snapshot() {
        return client->send("GET", "mac/sessions", std::nullopt,
                            tolm::BackendClient::shortTimeoutMilliseconds);
    }
};

TEST_F(BackendClientTest, AnExpiredTokenIsRefreshedOnceAndTheRequestSentAgain) {
    account().macs.devices.append(device("d1"));
    service.auth().expireAccessTokens();

    const MacSnapshot snapshot = tolm::MacSnapshotDecoder::decode(runTask(this->snapshot()));

    ASSERT_EQ(snapshot.devices.size(), 1);
    EXPECT_EQ(snapshot.devices.first().id, "d1");
    EXPECT_EQ(forced, (std::vector<bool>{false, true}));
    EXPECT_EQ(service.auth().refreshGrants(), 1);
    const auto sent = service.receivedRequests("/v1/mac/sessions");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_NE(sent[0].bearerToken(), sent[1].bearerToken()) << "the second send carries the new token";
}

TEST_F(BackendClientTest, ASecond401EndsTheRequestAfterTwoSends) {
    service.failNext("/v1/mac/sessions", 401, R"({"error":{"code":"jwt_expired","message":"Token expired"}})",
                     3);

    const auto error = failure<BackendError>(snapshot());

    ASSERT_TRUE(error);
    EXPECT_EQ(*error, BackendError(401, "jwt_expired", expired));
    EXPECT_EQ(service.receivedRequests("/v1/mac/sessions").size(), 2);
    EXPECT_EQ(forced, (std::vector<bool>{false, true}));
}

TEST_F(BackendClientTest, OnlyA401IsSentAgain) {
    for (const int status : {400, 403, 404, 409, 429, 500, 503}) {
        service.clearReceived();
        forced.clear();
        service.failNext("/v1/mac/sessions", status);
        const auto error = failure<BackendError>(snapshot());
        ASSERT_TRUE(error);
        EXPECT_EQ(error->status(), status);
        EXPECT_EQ(service.receivedRequests("/v1/mac/sessions").size(), 1) << status;
        EXPECT_EQ(forced, std::vector<bool>{false}) << status;
    }
}

TEST_F(BackendClientTest, ARefusedRefreshEndsTheRequestWithTheAuthSentence) {
    service.auth().expireAccessTokens();
    service.auth().revokeRefreshTokens();

    EXPECT_EQ(sentence(snapshot()), expired);
    EXPECT_EQ(service.receivedRequests("/v1/mac/sessions").size(), 1);
}

TEST_F(BackendClientTest, RequestsCarryTheClientHeaderAndAJsonTypeOnlyWithABody) {
    account().macs.devices.append(device("d1"));
    runTask(snapshot());
    runTask(client->setConnection("d1", false));

    const auto requests = serviceRequests();
    ASSERT_EQ(requests.size(), 2);
    const QString token = runTask(auth->accessToken());
    for (const auto& request : requests) {
        EXPECT_EQ(request.header("Authorization"), "Bearer " + token.toUtf8());
        EXPECT_EQ(request.header("Accept"), "application/json");
        EXPECT_EQ(request.header("X-Tolm-Client"), "tolm-mac/" + tolm::Bundle::shortVersion().toUtf8());
    }
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_FALSE(requests[0].header("Content-Type"));
    EXPECT_TRUE(requests[0].body.isEmpty());
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].header("Content-Type"), "application/json");
    EXPECT_EQ(QJsonDocument::fromJson(requests[1].body).object(), QJsonObject({{"enabled", false}}));
}

TEST_F(BackendClientTest, ATransportFailureIsANetworkError) {
    // Every time: the HTTP stack itself sends a request again once when a kept-alive connection closes.
    service.inject({tolm::devservice::Failure::Kind::drop, {}, "/v1/mac/sessions", 0, {}, -1});

    const auto error = failure<BackendError>(snapshot());
    service.clearFailures();

    ASSERT_TRUE(error);
    EXPECT_EQ(*error, BackendError(0, "network", unreachable));
}

TEST_F(BackendClientTest, ARequestOutlivingItsClientEndsAsCancelledWhenItsTransportGoesAway) {
    auto ownTransport = std::make_unique<tolm::HttpTransport>(clock);
    tolm::AppEnvironment environment;
    environment.apiBaseURL = service.origin();
    auto ownClient = std::make_unique<tolm::BackendClient>(
        *ownTransport, environment, [this](bool forceRefresh) { return auth->accessToken(forceRefresh); });
    service.holdNext("/v1/mac/sessions");
    auto outcome = std::make_shared<std::exception_ptr>();
    auto waiting = keepOutcome(
        ownClient->send("GET", "mac/sessions", std::nullopt, tolm::BackendClient::shortTimeoutMilliseconds),
        outcome);
    ASSERT_TRUE(waitUntil([&] { return service.heldCount() == 1; }));

    ownClient.reset();
    ownTransport.reset();

    ASSERT_TRUE(waiting.isReady());
    ASSERT_TRUE(*outcome);
    EXPECT_THROW(std::rethrow_exception(*outcome), tolm::Cancelled);
    service.releaseHeld();
}

TEST_F(BackendClientTest, EachEndpointWaitsItsOwnTime) {
    account().macs.devices.append(device("d1"));
    const tolm::PendingDecision pending{"d1", tolm::AssistantProvider::codex, "s1", {}};
    struct Case {
        const char* name;
        QString path;
        std::function<QCoro::Task<MacSnapshot>()> call;
        qint64 timeout;
    };
    const tolm::MacSession session{"s1", "d1", tolm::AssistantProvider::codex, "", "", {}, true, {}};
    const Case cases[] = {
        {"connection", "/v1/mac/devices/d1/connection", [&] { return client->setConnection("d1", true); },
         15'000},
        {"select", "/v1/mac/select", [&] { return client->select(session); }, 25'000},
        {"answer", "/v1/mac/decisions/respond",
         [&] {
             return client->answer(pending, {{}, "allow"});
         },
         25'000},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        service.holdNext(item.path);
        auto task = item.call();
        ASSERT_TRUE(waitUntil([&] { return service.heldCount() == 1; }));
        clock.advance(item.timeout - 1);
        QCoreApplication::processEvents();
        EXPECT_FALSE(task.isReady()) << "gave up early";
        clock.advance(1);
        const auto error = failure<BackendError>(std::move(task));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), "network");
        service.releaseHeld();
    }
}

TEST_F(BackendClientTest, AnUnreadableSnapshotFailsWithItsSentence) {
    account().macs.devices.append(device("d1"));
    service.inject({tolm::devservice::Failure::Kind::malformed, {}, "/v1/mac/devices/", 0, {}, 1});

    const auto error = failure<tolm::SnapshotDecodingError>(client->approve("d1", true));

    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), "Tolm sent a session list this app could not read.");
}

// A path can only name an endpoint below "v1/" of the configured origin.
struct PathRow {
    const char* name;
    QString deviceId;
    friend void PrintTo(const PathRow& row, std::ostream* out) { *out << row.name; }
};

class RefusedDeviceId : public BackendFixture, public ::testing::WithParamInterface<PathRow> {};

TEST_P(RefusedDeviceId, FailsBeforeAnyTraffic) {
    const QString id = GetParam().deviceId;
    account().macs.devices.append(device(id));
    const QString invalid = "Invalid request.";

    EXPECT_EQ(sentence(client->approve(id, true)), invalid);
    EXPECT_EQ(sentence(client->setConnection(id, true)), invalid);
    EXPECT_EQ(sentence(client->send("DELETE", tolm::BackendClient::devicePath(id), std::nullopt, 15'000)),
              invalid);

    EXPECT_TRUE(service.receivedRequests().isEmpty());
    EXPECT_TRUE(forced.empty()) << "no token is asked for";
    EXPECT_EQ(account().macs.devices.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Ids, RefusedDeviceId,
                         ::testing::Values(PathRow{"Dot", "mac.1"}, PathRow{"Space", "mac 1"},
                                           PathRow{"Slash", "d1/approval"}, PathRow{"DotDot", ".."},
                                           PathRow{"TrailingLineBreak", "d1\n"}, PathRow{"Query", "d1?x=1"},
                                           PathRow{"Percent", "d1%2Fapproval"}, PathRow{"Empty", ""},
                                           PathRow{"NonAscii", QString::fromUtf8("m\u00e4c")}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BackendClientTest, AnIdInCapitalLettersPasses) {
    account().macs.devices.append(device("MAC_Studio-2"));

    const MacSnapshot snapshot = runTask(client->setConnection("MAC_Studio-2", false));

    ASSERT_EQ(snapshot.devices.size(), 1);
    EXPECT_FALSE(snapshot.devices.first().connectionEnabled);
    EXPECT_EQ(serviceRequests().value(0).path, "/v1/mac/devices/MAC_Studio-2/connection");
}

TEST_F(BackendClientTest, AnIdIsOnePathSegment) {
    EXPECT_EQ(tolm::BackendClient::devicePath("d1"), "mac/devices/d1");
    EXPECT_EQ(tolm::BackendClient::devicePath("d1", "approval"), "mac/devices/d1/approval");
    EXPECT_EQ(tolm::BackendClient::devicePath("a/b", "connection"), "mac/devices/a%2Fb/connection");
    EXPECT_EQ(tolm::BackendClient::devicePath("../profile"), "mac/devices/..%2Fprofile");
}

TEST_F(BackendClientTest, TheTokenGoesToNoUntrustedOrigin) {
    for (const char* origin : {"http://example.com", "http://10.0.0.2:8080", "ftp://127.0.0.1",
                               "https://user:secret@example.com", "http://localhost.example.com"}) {
        SCOPED_TRACE(origin);
        const auto untrusted = makeClient(QUrl(QString::fromLatin1(origin)));
        EXPECT_EQ(sentence(untrusted->send("GET", "mac/sessions", std::nullopt, 15'000)), "Invalid request.");
    }
    EXPECT_TRUE(forced.empty()) << "no token is even asked for";
    EXPECT_TRUE(tolm::ServiceClient::isTrustedOrigin(QUrl("https://api.example.com")));
    EXPECT_TRUE(tolm::ServiceClient::isTrustedOrigin(QUrl("http://[::1]:8080")));
}

TEST_F(BackendClientTest, ARedirectIsNeverFollowed) {
    tolm::devservice::HttpServer elsewhere;
    ASSERT_TRUE(elsewhere.listen());
    int reachedElsewhere = 0;
    elsewhere.routePrefix("GET", "/", [&](const auto&, tolm::devservice::ServerReply reply) {
        ++reachedElsewhere;
        reply.sendJson(200, {{"devices", QJsonArray()}, {"sessions", QJsonArray()}});
    });
    const std::pair<QString, QByteArray> moves[] = {
        {"moved-away", elsewhere.origin().toString().toUtf8() + "/v1/mac/sessions"},
        {"moved-here", service.origin().toString().toUtf8() + "/v1/mac/sessions"},
    };
    for (const auto& [path, target] : moves) {
        SCOPED_TRACE(path.toStdString());
        service.clearReceived();
        service.server().route(
            "GET", "/v1/" + path,
            [target](const auto&, tolm::devservice::ServerReply reply) { reply.redirect(307, target); });
        const auto error = failure<BackendError>(client->send("GET", path, std::nullopt, 15'000));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->status(), 307);
        EXPECT_EQ(error->message(), "Tolm could not complete that request. Try again.");
        EXPECT_EQ(serviceRequests().size(), 1) << "not even a redirect to the same origin is followed";
    }
    EXPECT_EQ(reachedElsewhere, 0);
}

TEST_F(BackendClientTest, APathWithAnythingButPlainSegmentsSendsNothing) {
    for (const QString path : {"mac/sessions\n", "mac/sessions?all=1", "mac/sessions#top", "../auth/v1/user",
                               "mac//sessions", "/mac/sessions", "mac/devices/", "", "mac/sessions%2e"}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(sentence(client->send("GET", path, std::nullopt, 15'000)), "Invalid request.");
    }
    EXPECT_TRUE(service.receivedRequests().isEmpty());
    EXPECT_TRUE(forced.empty());
}

} // namespace
