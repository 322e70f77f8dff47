/*
 * Checks the HTTP transport against a local DevService: which replies it returns, which conditions
 * it raises as HttpTransportError, and what becomes of requests still in flight. A test registers
 * route handlers on service.server(), then calls send() for a whole reply or open() for one read
 * line by line, and waits on the task with runTask. An HTTP status is an ordinary result, while
 * failures arrive as exceptions whose kind is compared. Time-outs are brought about by advancing
 * the manual clock. The last test leaves the transport aside and uses a bare socket to check how
 * the server hands over an upgrade request.
 */
#include "TolmMac/Support/HttpTransport.h"

#include "devservice/DevService.h"
#include "testsupport/ManualClock.h"
#include "testsupport/RunTask.h"

#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

using tolm::HttpRequest;
using tolm::HttpResponse;
using tolm::HttpTransport;
using tolm::HttpTransportError;
using tolm::devservice::DevService;
using tolm::devservice::ServerReply;
using tolm::devservice::ServerRequest;
using tolm::testing::ManualClock;
using tolm::testing::runTask;
using tolm::testing::waitUntil;
using Kind = HttpTransportError::Kind;

// Every test gets a server of its own, so routes and recorded requests do not carry over from one
// test to the next.
class TransportTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service.start()); }

    // Replaces only the path of the origin. A question mark in the argument would become part of
    // the path and not start a query.
    QUrl url(const QString& path) const {
        QUrl url = service.origin();
        url.setPath(path);
        return url;
    }

    HttpRequest get(const QString& path) const {
        HttpRequest request;
        request.url = url(path);
        return request;
    }

    // Takes the request by value, so a caller can change its own copy and send it again. Other
    // exception types pass through. When nothing is thrown, the test is marked as failed first, so
    // the kind returned afterwards only satisfies the signature, even if it happens to be the one
    // expected.
    Kind failureOf(HttpRequest request) {
        try {
            runTask(transport.send(std::move(request)));
        } catch (const HttpTransportError& error) {
            return error.kind();
        }
        ADD_FAILURE() << "the request did not fail";
        return Kind::connection;
    }

    ManualClock clock;
    DevService service{clock};
    HttpTransport transport{clock};
};

// The status 418 is returned and not thrown, and the handler's echo proves that method, body and
// header reached the server.
TEST_F(TransportTest, SendsHeadersAndBodyAndReturnsAnyStatus) {
    service.server().route("PUT", "/echo", [](const ServerRequest& request, ServerReply reply) {
        reply.send(418, request.body + "|" + request.header("X-Probe").value_or("none"), "text/plain",
                   {{"X-Answer", "yes"}});
    });
    HttpRequest request = get("/echo");
    request.method = "PUT";
    request.body = "payload";
    request.setHeader("X-Probe", "probe");
    const HttpResponse response = runTask(transport.send(request));
    EXPECT_EQ(response.status, 418);
    EXPECT_EQ(response.body, "payload|probe");
    // Set as X-Answer and looked up in lower case, because header names do not depend on case.
    EXPECT_EQ(response.header("x-answer"), QByteArray("yes"));
}

TEST_F(TransportTest, KeepsNoCookie) {
    service.server().route("GET", "/cookie", [](const ServerRequest&, ServerReply reply) {
        reply.send(200, "{}", "application/json", {{"Set-Cookie", "session=secret; Path=/"}});
    });
    runTask(transport.send(get("/cookie")));
    // Only the second request could carry the cookie that the first reply set, so it is the one
    // examined below.
    runTask(transport.send(get("/cookie")));
    ASSERT_EQ(service.receivedRequests("/cookie").size(), 2);
    EXPECT_FALSE(service.receivedRequests("/cookie").at(1).header("Cookie"));
}

TEST_F(TransportTest, RefusesABodyOverItsCapWhetherAnnouncedOrStreamed) {
    service.server().route("GET", "/big", [](const ServerRequest&, ServerReply reply) {
        // One byte over the cap of 100 set below.
        reply.send(200, QByteArray(101, 'x'), "text/plain");
    });
    service.server().route("GET", "/stream", [](const ServerRequest&, ServerReply reply) {
        // A streamed body does not announce its length. The first 60 bytes fit under the cap of
        // 100 and the next 60 bring the total to 120, so the transport has to count while it
        // receives.
        reply.beginStream(200, "text/plain");
        reply.write(QByteArray(60, 'x'));
        reply.write(QByteArray(60, 'y'));
        reply.end();
    });
    HttpRequest request = get("/big");
    request.maxResponseBytes = 100;
    EXPECT_EQ(failureOf(request), Kind::tooLarge);
    request.url = url("/stream");
    EXPECT_EQ(failureOf(request), Kind::tooLarge);
    // The cap is inclusive: 120 bytes pass with a cap of 120.
    request.maxResponseBytes = 120;
    EXPECT_EQ(runTask(transport.send(request)).body.size(), 120);
}

TEST_F(TransportTest, ReportsAnUnreachableServer) {
    HttpRequest request;
    // A loopback port on which no server is expected to listen, so the connection itself fails.
    request.url = QUrl(QStringLiteral("http://127.0.0.1:1/nothing"));
    EXPECT_EQ(failureOf(request), Kind::connection);
    // The client may try an idempotent request again on a fresh connection once.
    service.inject({tolm::devservice::Failure::Kind::drop, {}, "/dropped", 0, {}, 2});
    // Two drops are queued so that a repeated attempt meets one as well; with a single drop the
    // repeat could get through and hide the failure.
    EXPECT_EQ(failureOf(get("/dropped")), Kind::connection);
}

// One case of the time-out test. The idle and total limits and the advance are in milliseconds,
// and the name serves as test suffix and as printed value.
struct TimeoutRow {
    const char* name;
    qint64 idle;
    qint64 total;
    qint64 advance;
    bool timesOut;
    // GoogleTest finds this overload through the argument's type and prints the name in place of
    // the raw bytes of the struct.
    friend void PrintTo(const TimeoutRow& row, std::ostream* out) { *out << row.name; }
};

class TransportTimeouts : public TransportTest, public ::testing::WithParamInterface<TimeoutRow> {};

// The order matters: the hold is set before sending, the clock moves only once the server has the
// request, and the reply is released last. Otherwise the reply could arrive before the time had
// passed and no wait would be tested.
TEST_P(TransportTimeouts, FailOnlyWhenAWaitRunsOut) {
    const TimeoutRow& row = GetParam();
    service.holdNext("/slow");
    service.server().route("GET", "/slow", [](const ServerRequest&, ServerReply reply) {
        reply.send(200, "late", "text/plain");
    });
    HttpRequest request = get("/slow");
    request.idleTimeoutMilliseconds = row.idle;
    request.totalTimeoutMilliseconds = row.total;
    auto task = transport.send(request);
    // The request is on its way without runTask having been called on its task, since send()
    // starts it at once.
    ASSERT_TRUE(waitUntil([&] { return service.heldCount() == 1; }));
    clock.advance(row.advance);
    // Released in every row. Where a limit has run out, the late reply must not turn the time-out
    // into a success.
    service.releaseHeld();
    if (row.timesOut) {
        try {
            runTask(std::move(task));
            FAIL() << "no time-out";
        } catch (const HttpTransportError& error) {
            EXPECT_EQ(error.kind(), Kind::timedOut);
        }
    } else {
        EXPECT_EQ(runTask(std::move(task)).body, "late");
    }
}

// Each limit is tested alone. An advance of 1000 reaches the idle limit of 1000 while the total of
// 5000 is far off; 2000 reaches the total while idle allows 5000. At 999 the nearer limit still
// has one millisecond left, so the reply is delivered.
INSTANTIATE_TEST_SUITE_P(Rows, TransportTimeouts,
                         ::testing::Values(TimeoutRow{"IdleRunsOut", 1000, 5000, 1000, true},
                                           TimeoutRow{"TotalRunsOut", 5000, 2000, 2000, true},
                                           TimeoutRow{"BothLeft", 1000, 2000, 999, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Adds a second server on its own port, hence another origin. Its record of requests shows whether
// the transport went there, and the two /target bodies differ so that a reply tells which server
// gave it.
class TransportRedirects : public TransportTest {
protected:
    void SetUp() override {
        TransportTest::SetUp();
        ASSERT_TRUE(other.start());
        other.server().route("GET", "/target", [](const ServerRequest&, ServerReply reply) {
            reply.send(200, "elsewhere", "text/plain");
        });
        service.server().route("GET", "/target", [](const ServerRequest&, ServerReply reply) {
            reply.send(200, "here", "text/plain");
        });
        service.server().route(
            "GET", "/same", [](const ServerRequest&, ServerReply reply) { reply.redirect(302, "/target"); });
        service.server().route("GET", "/away", [this](const ServerRequest&, ServerReply reply) {
            QUrl target = other.origin();
            target.setPath("/target");
            reply.redirect(302, target.toEncoded());
        });
    }

    DevService other{clock};
};

TEST_F(TransportRedirects, HandsBackTheRedirectWhenAskedNotToFollow) {
    HttpRequest request = get("/away");
    request.redirects = HttpRequest::Redirects::none;
    const HttpResponse response = runTask(transport.send(request));
    EXPECT_EQ(response.status, 302);
    EXPECT_TRUE(response.header("Location")->endsWith("/target"));
    // The status could be right even if the target had been fetched as well, so the second
    // server's record is checked too.
    EXPECT_TRUE(other.receivedRequests().isEmpty());
}

TEST_F(TransportRedirects, FollowsOnlyRedirectsThatKeepCredentialsHome) {
    HttpRequest request = get("/same");
    request.setHeader("Authorization", "Bearer secret");
    EXPECT_EQ(runTask(transport.send(request)).body, "here");

    // Only the address changes; the request still carries its Authorization header. That header
    // makes the difference, since the same redirect is followed below by a request without it.
    request.url = url("/away");
    EXPECT_EQ(failureOf(request), Kind::redirectRefused);
    EXPECT_TRUE(other.receivedRequests().isEmpty());

    EXPECT_EQ(runTask(transport.send(get("/away"))).body, "elsewhere");
}

TEST_F(TransportTest, ReadsAStreamLineByLineAsItArrives) {
    // Keeps the reply beyond the handler, so that the test can go on writing to the open stream
    // after the handler has returned.
    ServerReply kept;
    service.server().route("GET", "/events", [&kept](const ServerRequest&, ServerReply reply) {
        reply.beginStream(200, "text/event-stream");
        // Mixes both line endings and stops in the middle of a line: the first line ends in CR LF,
        // an empty one ends in LF, and the last is left unfinished.
        reply.write("data: one\r\n\ndata: tw");
        kept = reply;
    });
    auto stream = runTask(transport.open(get("/events")));
    EXPECT_EQ(stream->status(), 200);
    EXPECT_EQ(runTask(stream->readLine()), QByteArray("data: one"));
    // An empty line is a value of its own, not the end of the stream, which is reported as
    // nullopt.
    EXPECT_EQ(runTask(stream->readLine()), QByteArray(""));
    // The read starts while only "data: tw" has been sent, so it must wait and join both pieces
    // into "data: two".
    auto next = stream->readLine();
    kept.write("o\n");
    EXPECT_EQ(runTask(std::move(next)), QByteArray("data: two"));
    // The last text has no line ending; closing the stream completes it as a line.
    kept.write("tail");
    kept.end();
    EXPECT_EQ(runTask(stream->readLine()), QByteArray("tail"));
    EXPECT_EQ(runTask(stream->readLine()), std::nullopt);
}

TEST_F(TransportTest, ABodyShorterThanItsAnnouncedLengthIsAConnectionFailure) {
    service.server().route("GET", "/cut", [](const ServerRequest&, ServerReply reply) {
        reply.sendCutOff(200, R"({"data":[1,2,3]})", "application/json", 8);
    });
    // The status was 200, but a partial body must not be passed off as a whole one.
    EXPECT_EQ(failureOf(get("/cut")), Kind::connection);
}

TEST_F(TransportTest, CancellingAStreamFailsTheWaitingRead) {
    service.server().route("GET", "/events", [](const ServerRequest&, ServerReply reply) {
        reply.beginStream(200, "text/event-stream");
        reply.write(": open\n");
    });
    auto stream = runTask(transport.open(get("/events")));
    // Taking the one line sent so far leaves nothing to read, so the next read is sure to be
    // waiting when the cancel comes.
    EXPECT_EQ(runTask(stream->readLine()), QByteArray(": open"));
    auto waiting = stream->readLine();
    stream->cancel();
    try {
        runTask(std::move(waiting));
        FAIL() << "the read went on";
    } catch (const HttpTransportError& error) {
        EXPECT_EQ(error.kind(), Kind::cancelled);
    }
}

// Covers three callers at the time the transport is destroyed: one waiting for a reply's head, one
// waiting for a line, and one that reads from the stream afterwards.
TEST_F(TransportTest, ATransportThatGoesAwayEndsItsRequestsAsCancelled) {
    service.holdNext("/held");
    service.server().route("GET", "/held", [](const ServerRequest&, ServerReply reply) {
        reply.send(200, "late", "text/plain");
    });
    service.server().route("GET", "/events", [](const ServerRequest&, ServerReply reply) {
        reply.beginStream(200, "text/event-stream");
        reply.write(": open\n");
    });
    // Held on the heap, unlike the fixture's transport, so that the test can destroy it midway.
    auto leaving = std::make_unique<HttpTransport>(clock);
    auto stream = runTask(leaving->open(get("/events")));
    EXPECT_EQ(runTask(stream->readLine()), QByteArray(": open"));
    auto readingBody = stream->readLine();
    auto waitingForHead = leaving->send(get("/held"));
    // Makes sure the request is really under way before the transport goes.
    ASSERT_TRUE(waitUntil([&] { return service.heldCount() == 1; }));

    leaving.reset();
    ASSERT_TRUE(waitingForHead.isReady()) << "no event loop has to run for the waiting caller";
    ASSERT_TRUE(readingBody.isReady());
    // Generic because the tasks yield different types. Without an exception it returns a kind
    // other than the expected one, so the comparison fails.
    const auto failure = [](auto task) {
        try {
            runTask(std::move(task));
        } catch (const HttpTransportError& error) {
            return error.kind();
        }
        return Kind::connection;
    };
    EXPECT_EQ(failure(std::move(waitingForHead)), Kind::cancelled);
    EXPECT_EQ(failure(std::move(readingBody)), Kind::cancelled);
    EXPECT_EQ(failure(stream->readLine()), Kind::cancelled) << "the stream stays usable and ended";
    service.releaseHeld();
}

} // namespace

namespace {

TEST(StandInServer, HandsAnUpgradeRequestOverWithItsBytesUnread) {
    tolm::testing::ManualClock clock;
    tolm::devservice::DevService service{clock};
    ASSERT_TRUE(service.start());
    // Declared after the service and so destroyed before it.
    std::unique_ptr<QTcpSocket> taken;
    service.server().route(
        "GET", "/v1/socket",
        [&](const tolm::devservice::ServerRequest& request, tolm::devservice::ServerReply reply) {
            ASSERT_TRUE(request.isWebSocketUpgrade());
            // The handler gets a bare pointer and takes ownership of the socket.
            taken.reset(reply.takeSocket());
        });
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, service.server().port());
    // Written without waiting for the connection; Qt buffers the bytes and sends them once it is
    // established.
    client.write("GET /v1/socket HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n");
    ASSERT_TRUE(tolm::testing::waitUntil([&] { return taken != nullptr; }));
    // Peeking leaves the bytes in place. The request line is still there although the server has
    // already routed by it, so the new owner can carry out the handshake from the start.
    EXPECT_TRUE(taken->peek(64).startsWith("GET /v1/socket HTTP/1.1"));
    // The stand-in no longer answers on it.
    EXPECT_EQ(service.receivedRequests("/v1/socket").size(), 1);
}

} // namespace
