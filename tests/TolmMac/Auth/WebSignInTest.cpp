/*
 * Checks browser sign-in from the authorization page to the token exchange, and the local hand-off
 * that brings the callback back to the running application. The first fixture uses a fake browser
 * session and a local service, so the PKCE values, the error sentences and the number of exchanges
 * can be checked. The later tests use real local sockets: a callback counts only after the server
 * was told to expect one, and the first valid callback ends the wait. Because client and server
 * share one thread in most of them, the tests have to keep the event loop turning while they wait.
 */
#include "TolmMac/Auth/WebSignIn.h"

#include "AuthTestFixture.h"
#include "TolmCore/PKCE.h"
#include "TolmMac/Auth/AuthCallbackServer.h"
#include "TolmMac/Auth/BrowserWebAuthSession.h"
#include "testsupport/Auth/FakeWebAuthSession.h"
#include "testsupport/TemporaryFolder.h"

#include <QLocalSocket>
#include <QUrlQuery>
#include <QUuid>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using tolm::FakeWebAuthSession;
using tolm::OAuthProvider;
using tolm::WebSignIn;
using tolm::testing::AuthFixture;
using tolm::testing::runTask;
using tolm::testing::waitUntil;
using Behaviour = FakeWebAuthSession::Behaviour;

class WebSignInTest : public AuthFixture {
protected:
    void SetUp() override {
        AuthFixture::SetUp();
        browser = std::make_shared<FakeWebAuthSession>(transport);
    }

    QString signInFailure(OAuthProvider provider = OAuthProvider::apple) {
        return failureOf(webSignIn.signIn(provider, auth.get(), environment()));
    }

    std::shared_ptr<FakeWebAuthSession> browser;
    // Reads browser when a sign-in asks for a session, so this member can be built before SetUp
    // has filled browser in.
    WebSignIn webSignIn{[this] { return browser; }};
};

TEST_F(WebSignInTest, SignsInThroughTheStandInsRedirect) {
    const tolm::AuthUser user = runTask(webSignIn.signIn(OAuthProvider::google, auth.get(), environment()));
    EXPECT_EQ(user.email, QString("google.user@example.com"));
    EXPECT_EQ(user.name, QString("Google User"));
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_FALSE(webSignIn.hasSession());

    const QUrlQuery opened(browser->openedURLs().value(0));
    EXPECT_EQ(opened.queryItemValue("provider"), "google");
    const auto exchange = service.receivedRequests("/auth/v1/token").value(0);
    EXPECT_EQ(exchange.query.queryItemValue("grant_type"), "pkce");
    // The verifier travels only in the exchange, and matches the challenge the browser carried.
    EXPECT_EQ(tolm::PKCE::pair(exchange.jsonBody().value("code_verifier").toString()).challenge,
              opened.queryItemValue("code_challenge"));
}

TEST_F(WebSignInTest, UnhappyEndingsSignNobodyIn) {
    browser->setBehaviour(Behaviour::cancel);
    EXPECT_EQ(signInFailure(), "cancelled");
    browser->setBehaviour(Behaviour::fail);
    EXPECT_EQ(signInFailure(OAuthProvider::google), "Google sign-in could not open. Try again.");
    browser->setBehaviour(Behaviour::followRedirect);
    // The denial counts as the user cancelling, while the server error below becomes a general
    // sentence. Both end before the exchange, so no token request is made.
    service.auth().failNextAuthorize("access_denied", "The user said no");
    EXPECT_EQ(signInFailure(), "cancelled");
    service.auth().failNextAuthorize("server_error", "Apple is unavailable.");
    EXPECT_EQ(signInFailure(), "Sign-in did not complete. Try again.")
        << "the page's own wording is not shown";
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(service.receivedRequests("/auth/v1/token").isEmpty());
}

TEST_F(WebSignInTest, ACallbackWithAnErrorBesideTheCodeIsStillExchanged) {
    browser->setBehaviour(Behaviour::fail);
    QUrl authorize = auth->authorizationURL(OAuthProvider::apple, tolm::PKCE::generate());
    // The stand-in's code is bound to the challenge of another pair, so its exchange is refused.
    auto reply = runTask(transport.send(
        {"GET", authorize, {}, {}, 1000, 1000, 1 << 16, 1 << 16, tolm::HttpRequest::Redirects::none}));
    // Redirects are not followed, so the address with the code can be read from the reply. The
    // header is already percent-encoded, hence fromEncoded.
    QUrl callback = QUrl::fromEncoded(*reply.header("Location"));
    browser->setBehaviour(Behaviour::returnURL, callback);
    EXPECT_EQ(signInFailure(), "Sign-in did not complete. Try again.");
    // The one token request shows that the code was sent and then refused, not rejected
    // beforehand.
    EXPECT_EQ(service.receivedRequests("/auth/v1/token").size(), 1);
}

// The whole road through the user's browser: a second sign-in started while the first still waits takes
// its place, and the callback the browser is sent to comes back through the hand-off.
TEST_F(WebSignInTest, ASecondSignInReplacesTheOneThatWaits) {
    // A fresh name for each run keeps the socket apart from other test runs and from an installed
    // application.
    const QString name = "tolm-auth-test-" + QUuid::createUuid().toString(QUuid::Id128);
    tolm::AuthCallbackServer callbacks{name};
    QList<QUrl> opened;
    // Makes a new session for each sign-in, while both sessions share the one callback server.
    // That sharing is why the older sign-in has to give way.
    WebSignIn browserSignIn{[&] {
        return std::make_shared<tolm::BrowserWebAuthSession>(callbacks, clock, [&](const QUrl& url) {
            opened.append(url);
            return true;
        });
    }};

    auto first = browserSignIn.signIn(OAuthProvider::apple, auth.get(), environment());
    // The first sign-in has already opened its page when signIn returns, before anything waits for
    // its task. The second one can therefore interrupt it in the middle.
    ASSERT_EQ(opened.size(), 1);
    auto second = browserSignIn.signIn(OAuthProvider::google, auth.get(), environment());
    EXPECT_EQ(failureOf(std::move(first)), "cancelled");
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(browserSignIn.hasSession());

    // Plays the browser's part for the second sign-in: it fetches the opened page and takes the
    // redirect that carries the code.
    auto redirect = runTask(transport.send(
        {"GET", opened.at(1), {}, {}, 1000, 1000, 1 << 16, 1 << 16, tolm::HttpRequest::Redirects::none}));
    ASSERT_TRUE(redirect.header("Location"));
    EXPECT_TRUE(tolm::AuthCallbackServer::forward(QUrl::fromEncoded(*redirect.header("Location")), name));
    EXPECT_EQ(runTask(std::move(second)).email, QString("google.user@example.com"));
    EXPECT_FALSE(browserSignIn.hasSession());
    EXPECT_EQ(heard.size(), 1u);
}

class CallbackServerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.listen()); }

    const QString name = "tolm-auth-test-" + QUuid::createUuid().toString(QUuid::Id128);
    // Built from name, so name has to stay declared above it.
    tolm::AuthCallbackServer server{name};
    tolm::testing::ManualClock clock;
    QList<QUrl> opened;
    tolm::BrowserWebAuthSession session{server, clock, [this](const QUrl& url) {
                                            opened.append(url);
                                            return true;
                                        }};

    // Hands the address over as the second instance would, without blocking the loop that serves it.
    void deliver(const QByteArray& line) {
        QLocalSocket socket;
        socket.connectToServer(name);
        // A failed ASSERT_TRUE leaves only the function it stands in, so a failure here ends the
        // delivery but not the test that called it.
        ASSERT_TRUE(waitUntil([&] { return socket.state() == QLocalSocket::ConnectedState; }));
        socket.write(line);
        socket.flush();
        // Waits until the server closes the connection, so deliveries made in a row reach it one
        // after the other.
        ASSERT_TRUE(waitUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }));
    }
};

TEST_F(CallbackServerTest, TakesOneCallbackOnlyWhileASignInWaits) {
    QList<QUrl> received;
    QObject::connect(&server, &tolm::AuthCallbackServer::callbackReceived,
                     [&](const QUrl& url) { received.append(url); });
    deliver("tolm://auth-callback?code=early\n");
    EXPECT_TRUE(received.isEmpty());

    auto running = session.run(QUrl("https://auth.example/authorize"), "tolm");
    ASSERT_EQ(opened.size(), 1);
    // A foreign address does not use up the wait: the sign-in goes on and takes the next line.
    // That one ends the wait, so the third line comes too late and received stays at one.
    deliver("https://evil.example/?code=x\n");
    deliver("tolm://auth-callback?code=right\n");
    deliver("tolm://auth-callback?code=second\n");
    const auto outcome = runTask(std::move(running));
    EXPECT_EQ(outcome.kind, tolm::WebAuthOutcome::Kind::callback);
    EXPECT_EQ(outcome.url, QUrl("tolm://auth-callback?code=right"));
    EXPECT_EQ(received.size(), 1);
}

TEST_F(CallbackServerTest, AnUnansweredSignInEndsAsCancelled) {
    auto running = session.run(QUrl("https://auth.example/authorize"), "tolm");
    // Moves the clock to the end of the allowed wait. The session then ends as cancelled and the
    // server stops expecting a callback.
    clock.advance(tolm::BrowserWebAuthSession::waitMilliseconds);
    EXPECT_EQ(runTask(std::move(running)).kind, tolm::WebAuthOutcome::Kind::cancelled);
    EXPECT_FALSE(server.isExpecting());

    // An opener that returns false means no page was shown, which is reported as failed and not as
    // cancelled.
    tolm::BrowserWebAuthSession refusing{server, clock, [](const QUrl&) { return false; }};
    EXPECT_EQ(runTask(refusing.run(QUrl("https://auth.example/authorize"), "tolm")).kind,
              tolm::WebAuthOutcome::Kind::failed);
}

// The second instance hands the callback over through the per-user runtime folder when the desktop has one,
// where no other user can take the name first.
TEST(CallbackHandOff, ListensInThePrivateRuntimeFolder) {
    // The variable belongs to the whole process, so it is put back at the end. A null value means
    // it was not set, and then it is removed instead of being set to empty.
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    tolm::testing::TemporaryFolder runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    ::chmod(runtime.path().toLocal8Bit().constData(), 0700);
    EXPECT_EQ(tolm::AuthCallbackServer::defaultServerName().toStdString(),
              runtime.filePath("tolm-auth-callback").toStdString());
    {
        tolm::AuthCallbackServer server;
        ASSERT_TRUE(server.listen());
        server.expectCallback();
        QList<QUrl> received;
        QObject::connect(&server, &tolm::AuthCallbackServer::callbackReceived,
                         [&](const QUrl& url) { received.append(url); });
        EXPECT_TRUE(tolm::AuthCallbackServer::forward(QUrl("tolm://auth-callback?code=mine")));
        EXPECT_TRUE(waitUntil([&] { return received.size() == 1; }));
    }
    ::chmod(runtime.path().toLocal8Bit().constData(), 0755);
    // With mode 0755 other users can enter the folder, so it no longer counts as private and the
    // name must come from elsewhere.
    EXPECT_FALSE(tolm::AuthCallbackServer::defaultServerName().startsWith(runtime.path()));
    if (saved.isNull()) {
        qunsetenv("XDG_RUNTIME_DIR");
    } else {
        qputenv("XDG_RUNTIME_DIR", saved);
    }
}

TEST(CallbackHandOff, ReachesTheApplicationOfThisUser) {
    const QString name = "tolm-auth-test-" + QUuid::createUuid().toString(QUuid::Id128);
    tolm::AuthCallbackServer server{name};
    ASSERT_TRUE(server.listen());
    server.expectCallback();
    QList<QUrl> received;
    QObject::connect(&server, &tolm::AuthCallbackServer::callbackReceived,
                     [&](const QUrl& url) { received.append(url); });
    EXPECT_TRUE(tolm::AuthCallbackServer::forward(QUrl("tolm://auth-callback?code=mine"), name));
    // The signal arrives through this thread's event loop, so the test waits for it instead of
    // checking right after the forward.
    EXPECT_TRUE(waitUntil([&] { return received.size() == 1; }));
}

// A second instance asks before it listens, so the running application keeps the name and the code; a name
// whose server has gone is taken over.
TEST(CallbackHandOff, StaysWithTheFirstListener) {
    const QString name = "tolm-auth-test-" + QUuid::createUuid().toString(QUuid::Id128);
    auto first = std::make_unique<tolm::AuthCallbackServer>(name);
    ASSERT_TRUE(first->listen());
    first->expectCallback();
    tolm::AuthCallbackServer second{name};
    EXPECT_FALSE(second.listen());
    // Both servers expect a callback and report into the same list, so a code that went to both
    // would show up as two entries.
    second.expectCallback();
    QList<QUrl> received;
    QObject::connect(first.get(), &tolm::AuthCallbackServer::callbackReceived,
                     [&](const QUrl& url) { received.append(url); });
    QObject::connect(&second, &tolm::AuthCallbackServer::callbackReceived,
                     [&](const QUrl& url) { received.append(url); });
    EXPECT_TRUE(tolm::AuthCallbackServer::forward(QUrl("tolm://auth-callback?code=mine"), name));
    ASSERT_TRUE(waitUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received.first(), QUrl("tolm://auth-callback?code=mine"));

    first.reset();
    // The name is free once the first server is destroyed. The expectation set on the second
    // server earlier still stands, so it takes the next callback without being told again.
    EXPECT_TRUE(second.listen());
    EXPECT_TRUE(tolm::AuthCallbackServer::forward(QUrl("tolm://auth-callback?code=again"), name));
    EXPECT_TRUE(waitUntil([&] { return received.size() == 2; }));
}

// A server that another user put in place of the application never gets the code.
TEST(CallbackHandOff, GoesToNoOtherUser) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "listening as another user needs root";
    }
    tolm::testing::TemporaryFolder folder;
    ::chmod(folder.path().toLocal8Bit().constData(), 0777);
    const QByteArray path = folder.filePath("callback").toLocal8Bit();
    // The child writes one byte here once it is listening, which keeps the parent from connecting
    // too early.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        int received = 0;
        // The group has to change first, because a process that has given up root may no longer
        // change it.
        if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
            const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // The structure starts zeroed and the copy stops one byte short of its end, so the
            // path stays terminated.
            std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
            if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                ::chmod(path.constData(), 0777) == 0 && ::listen(listener, 1) == 0 &&
                ::write(ready[1], "x", 1) == 1) {
                const int peer = ::accept(listener, nullptr, nullptr);
                char buffer[64];
                // Only bytes that arrive count. A client that connects, sees who owns the server
                // and closes again leaves this at 0, which becomes the child's exit status.
                received = peer >= 0 && ::read(peer, buffer, sizeof(buffer)) > 0 ? 1 : 0;
            }
        }
        ::_exit(received);
    }
    ::close(ready[1]);
    char byte = 0;
    // The parent has closed its own write end, so if the child exits before it listens, this read
    // returns 0 instead of blocking forever.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the other user's server did not start";
    ::close(ready[0]);
    EXPECT_FALSE(tolm::AuthCallbackServer::forward(QUrl("tolm://auth-callback?code=secret"),
                                                   QString::fromLocal8Bit(path), 2000));
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the code reached another user";
}

} // namespace
