/*
 * Drives a real AuthService against a local service, an in-memory session store and a clock moved
 * by hand, to check sign-in, refresh, sign-out and web callbacks, above all where they overlap. A
 * test typically signs in, moves the clock close to the token's expiry and has the service hold,
 * fail or replace its next reply. The result is read from the error sentence, the announced users
 * in `heard`, the stored blob and the number of refresh requests. Overlap comes from starting a
 * task without running it to its end, then waiting until its request is held. Keychain work can
 * outlast the call that caused it, so several checks poll for it.
 */
#include "AuthTestFixture.h"
#include "TolmCore/PKCE.h"
#include "testsupport/Gate.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QSignalSpy>

#include <deque>
#include <functional>
#include <memory>

namespace {

using tolm::AuthUser;
using tolm::StoredSession;
using tolm::testing::AuthFixture;
using tolm::testing::runTask;
using tolm::testing::waitUntil;

const QString expired = "Your Tolm sign-in expired. Sign in again.";
const QString notRefreshed = "Tolm could not refresh your sign-in. Try again in a moment.";

class AuthServiceTest : public AuthFixture {
protected:
    // Both dereferences need a value, so call this only while the store holds a session that
    // decodes.
    StoredSession storedSession() const { return *StoredSession::decode(*store.blob()); }

    // Moves virtual time to just before the token needs a refresh, or into that window.
    void leaveSeconds(qint64 seconds) {
        // The expiry is read from the store and not from the service, so the stored session has to
        // be the current one. A negative count goes past the expiry: -10 puts the clock ten
        // seconds after it.
        const qint64 expiry = storedSession().expiresAtMilliseconds();
        clock.setWallTime(expiry - seconds * 1000);
    }

    int refreshRequests() const {
        int count = 0;
        for (const auto& request : service.receivedRequests("/auth/v1/token")) {
            // Tells refreshes apart by grant_type, since the path alone does not say what was
            // asked for. The comparison adds 0 or 1.
            count += request.query.queryItemValue("grant_type") == "refresh_token";
        }
        return count;
    }
};

TEST_F(AuthServiceTest, EmailSignInSurvivesARestart) {
    // The spaces and capitals check that the address is trimmed and lowered before it is used.
    const AuthUser user = signIn(" Ada@Example.com ");
    EXPECT_EQ(user.email, QString("ada@example.com"));
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard.front(), user);
    EXPECT_EQ(auth->currentUser(), user);

    const QString token = runTask(auth->accessToken());
    // A second service over the same store plays the next start of the program. Getting the same
    // token back shows that it came from the store and was not refreshed.
    auto restarted = makeService();
    EXPECT_EQ(runTask(restarted->restore()), user);
    EXPECT_EQ(runTask(restarted->accessToken()), token);
    ASSERT_EQ(heard.size(), 2u) << "restoring announces the restored user";
    EXPECT_EQ(heard.back(), user);
    EXPECT_EQ(runTask(restarted->restore()), user);
    EXPECT_EQ(heard.size(), 2u) << "restoring again changes nothing";
}

// The code with each ASCII digit moved to the same digit of another script, which starts at `zero`.
QString digitsFrom(const QString& code, char32_t zero) {
    QString moved;
    for (const QChar digit : code) {
        // The offset from zero carries over between scripts: 7 with U+FF10 gives U+FF17. The
        // mathematical digits lie above U+FFFF and take two QChars each, hence the conversion from
        // UCS-4, and hence a reader that goes QChar by QChar would miss them.
        const char32_t moved32 = zero + char32_t(digit.digitValue());
        moved += QString::fromUcs4(&moved32, 1);
    }
    return moved;
}

TEST_F(AuthServiceTest, CodesAreSentAsTheirAsciiDigits) {
    // The first lambda takes its code by value because insert() changes the string in place:
    // 123456 becomes "123 456".
    const std::pair<const char*, std::function<QString(const QString&)>> typings[] = {
        {"grouped", [](QString code) { return code.insert(3, " "); }},
        {"full-width", [](const QString& code) { return digitsFrom(code, U'\uFF10'); }},
        {"Arabic-Indic", [](const QString& code) { return digitsFrom(code, U'\u0660'); }},
        {"mathematical bold", [](const QString& code) { return digitsFrom(code, U'\U0001D7CE'); }},
    };
    for (const auto& [name, typed] : typings) {
        SCOPED_TRACE(name);
        // Makes value(0) below the verify request of this pass and not of an earlier one.
        service.clearReceived();
        runTask(auth->sendEmailCode("ada@example.com"));
        const QString code = *service.auth().lastCode("ada@example.com");
        EXPECT_NO_THROW(runTask(auth->verifyEmailCode("ada@example.com", typed(code))));
        EXPECT_EQ(service.receivedRequests("/auth/v1/verify").value(0).jsonBody().value("token").toString(),
                  code);
    }

    // Starts from an empty list so that the last check proves the refused codes and the bad
    // address never left the program.
    service.clearReceived();
    // Circled digits have a numeric value but are no decimal digits.
    for (const QString refused :
         {"12345", "12345678901", "12-34-5", "\u2460\u2461\u2462\u2463\u2464\u2465"}) {
        EXPECT_EQ(failureOf(auth->verifyEmailCode("ada@example.com", refused)),
                  "Enter the code from the email.");
    }
    EXPECT_EQ(failureOf(auth->verifyEmailCode("not an address", "123456")), "Enter a valid email address.");
    EXPECT_TRUE(service.receivedRequests().isEmpty());
}

struct ExpiryRow {
    const char* name;
    qint64 secondsLeft;
    bool force;
    int refreshes;
    friend void PrintTo(const ExpiryRow& row, std::ostream* out) { *out << row.name; }
};

class TokenExpiry : public AuthServiceTest, public ::testing::WithParamInterface<ExpiryRow> {};

// The window includes its edge: 60 seconds left refreshes, 61 does not. Forcing refreshes however
// much time is left.
TEST_P(TokenExpiry, RefreshesOnlyWithinTheLastMinute) {
    const ExpiryRow& row = GetParam();
    signIn();
    // Read while the token is fresh, so this call makes no refresh that would upset the count.
    const QString before = runTask(auth->accessToken());
    leaveSeconds(row.secondsLeft);
    const QString token = runTask(auth->accessToken(row.force));
    EXPECT_EQ(refreshRequests(), row.refreshes);
    EXPECT_EQ(token != before, row.refreshes == 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, TokenExpiry,
                         ::testing::Values(ExpiryRow{"SixtyOneSecondsLeft", 61, false, 0},
                                           ExpiryRow{"SixtySecondsLeft", 60, false, 1},
                                           ExpiryRow{"Expired", -10, false, 1},
                                           ExpiryRow{"ForcedWhileFresh", 3000, true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Callers that find the token stale while a refresh is running wait for that one. A refresh of
// their own would present a refresh token that the first has already used up.
TEST_F(AuthServiceTest, ConcurrentStaleCallersShareOneRefresh) {
    signIn();
    leaveSeconds(30);
    service.holdNext("/auth/v1/token");
    // QCoro tasks start at once, so all three callers have reached their first wait before any
    // reply can arrive.
    auto first = auth->accessToken();
    auto second = auth->accessToken();
    auto third = auth->accessToken();
    ASSERT_TRUE(waitUntil([&] { return service.heldCount() == 1; }));
    // Even a forced call joins the running refresh, because the token that refresh brings is as
    // new as one it could ask for itself.
    auto forced = auth->accessToken(true);
    service.releaseHeld();
    const QString a = runTask(std::move(first));
    EXPECT_EQ(runTask(std::move(second)), a);
    EXPECT_EQ(runTask(std::move(third)), a);
    EXPECT_EQ(runTask(std::move(forced)), a);
    EXPECT_EQ(refreshRequests(), 1);
    EXPECT_EQ(storedSession().accessToken, a);
    EXPECT_EQ(runTask(auth->accessToken()), a);
}

struct RefusalRow {
    const char* name;
    int status;
    bool endsSession;
    friend void PrintTo(const RefusalRow& row, std::ostream* out) { *out << row.name; }
};

class RefusedRefresh : public AuthServiceTest, public ::testing::WithParamInterface<RefusalRow> {};

// Both callers must get the same sentence from one request, whether or not the refusal ends the
// session.
TEST_P(RefusedRefresh, EndsTheSessionOnlyWhenTheTokenIsRefused) {
    const RefusalRow& row = GetParam();
    signIn();
    heard.clear();
    leaveSeconds(10);
    service.failNext("/auth/v1/token", row.status, R"({"msg":"Invalid Refresh Token"})");
    auto first = auth->accessToken();
    auto second = auth->accessToken();
    const QString sentence = row.endsSession ? expired : notRefreshed;
    EXPECT_EQ(failureOf(std::move(first)), sentence);
    EXPECT_EQ(failureOf(std::move(second)), sentence);
    EXPECT_EQ(refreshRequests(), 1);
    if (row.endsSession) {
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard.front(), std::nullopt);
        EXPECT_EQ(auth->currentUser(), std::nullopt);
        // The stored session may be removed after the callers have been told, so this polls.
        ASSERT_TRUE(waitUntil([&] { return !store.blob(); }));
        // Once the session has ended, the answer is that nobody is signed in and no longer that
        // the sign-in expired.
        EXPECT_EQ(failureOf(auth->accessToken()), "Sign in to Tolm first.");
    } else {
        EXPECT_TRUE(heard.empty());
        EXPECT_TRUE(auth->currentUser());
        EXPECT_TRUE(store.blob());
    }
}

// Only 400, 401 and 403 are taken as a verdict on the refresh token. Other statuses, 402 among
// them, leave the user signed in and the session stored, so a later call can try again.
INSTANTIATE_TEST_SUITE_P(
    Rows, RefusedRefresh,
    ::testing::Values(RefusalRow{"BadRequest", 400, true}, RefusalRow{"Unauthorized", 401, true},
                      RefusalRow{"Forbidden", 403, true}, RefusalRow{"PaymentRequired", 402, false},
                      RefusalRow{"TooManyRequests", 429, false}, RefusalRow{"ServerError", 500, false},
                      RefusalRow{"Unavailable", 503, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AuthServiceTest, ARotatedRefreshTokenIsRefusedByTheStandIn) {
    signIn();
    // Copied before the refresh below replaces it in the store.
    const StoredSession old = storedSession();
    leaveSeconds(10);
    runTask(auth->accessToken());
    // A second copy of the application still holding the first refresh token is signed out.
    store.setBlob(old.encode());
    // The clock still stands ten seconds before the old session's expiry, so this service
    // refreshes on its first request for a token and presents the refresh token already exchanged.
    auto stale = makeService();
    runTask(stale->restore());
    EXPECT_EQ(failureOf(stale->accessToken()), expired);
}

TEST_F(AuthServiceTest, AReplyAfterSignOutIsDropped) {
    signIn();
    heard.clear();
    service.holdNext("/auth/v1/token");
    // Forced because the token is fresh and would otherwise be returned without a request.
    auto waiting = auth->accessToken(true);
    ASSERT_TRUE(waitUntil([&] { return service.heldCount() == 1; }));
    runTask(auth->signOut());
    EXPECT_EQ(auth->currentUser(), std::nullopt);
    service.releaseHeld();
    EXPECT_EQ(failureOf(std::move(waiting)), "cancelled");
    EXPECT_EQ(auth->currentUser(), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return !store.blob(); }));
    // One announcement in all: the late reply neither brings the user back nor reports the
    // sign-out again.
    EXPECT_EQ(heard, (std::vector<std::optional<AuthUser>>{std::nullopt}));
}

// How a task that runs on its own ended: "cancelled", its sentence, or "no failure".
struct Outcome {
    bool done = false;
    QString failure;
};

// Takes the task by value so that this coroutine keeps it alive. The outcome is held by reference
// and must outlive the returned task. `done` is set last, so whoever waits for it finds the
// failure text already filled in.
template <typename T> QCoro::Task<> record(QCoro::Task<T> task, Outcome& outcome) {
    try {
        co_await task;
        outcome.failure = "no failure";
    } catch (const tolm::Cancelled&) {
        outcome.failure = "cancelled";
    } catch (const tolm::Error& error) {
        outcome.failure = error.message();
    }
    outcome.done = true;
}

struct SignOutRow {
    const char* name;
    qint64 secondsLeft;
    bool force;
    friend void PrintTo(const SignOutRow& row, std::ostream* out) { *out << row.name; }
};

class SignOutDuringARefresh : public AuthServiceTest, public ::testing::WithParamInterface<SignOutRow> {};

// Differs from the test of a late reply in that the waiters must fail while the reply is still
// held, without waiting for the network.
TEST_P(SignOutDuringARefresh, AbortsItAndFailsEveryWaiterAtOnce) {
    const SignOutRow& row = GetParam();
    signIn();
    heard.clear();
    leaveSeconds(row.secondsLeft);
    // The token endpoint keeps its reply back until the end of the test.
    service.holdNext("/auth/v1/token");
    // Declared before the tasks, so they are destroyed after the tasks that write to them.
    Outcome first;
    Outcome second;
    Outcome signOut;
    auto firstTask = record(auth->accessToken(row.force), first);
    // The sign-out must find a refresh in flight, so wait until the service really holds its
    // request.
    ASSERT_TRUE(waitUntil([&] { return service.heldCount() == 1; }));
    // This caller joins the running refresh, which the count of one request confirms further down.
    auto secondTask = record(auth->accessToken(true), second);
    auto signOutTask = record(auth->signOut(), signOut);

    // The reply is still held here, so the tasks can end only because the sign-out ended them.
    EXPECT_TRUE(waitUntil([&] { return first.done && second.done && signOut.done; }, 3000));
    EXPECT_EQ(first.failure, "cancelled");
    EXPECT_EQ(second.failure, "cancelled");
    EXPECT_EQ(signOut.failure, "no failure");
    EXPECT_EQ(heard, (std::vector<std::optional<AuthUser>>{std::nullopt}));
    EXPECT_EQ(refreshRequests(), 1);

    // Lets go of the reply to show that an answer for an aborted refresh restores neither the user
    // nor the stored session.
    service.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return first.done && second.done && signOut.done; }));
    EXPECT_EQ(auth->currentUser(), std::nullopt);
    EXPECT_TRUE(waitUntil([&] { return !store.blob(); }));
}

INSTANTIATE_TEST_SUITE_P(Rows, SignOutDuringARefresh,
                         ::testing::Values(SignOutRow{"ForcedWhileFresh", 3000, true},
                                           SignOutRow{"Stale", 10, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AuthServiceTest, ANewSignInDuringARefreshWins) {
    signIn("first@example.com");
    leaveSeconds(10);
    service.holdNext("/auth/v1/token");
    auto waiting = auth->accessToken();
    ASSERT_TRUE(waitUntil([&] { return service.heldCount() == 1; }));
    // A sign-in by code goes through another endpoint than the held one, so it completes while the
    // refresh still waits.
    const AuthUser second = signIn("second@example.com");
    service.releaseHeld();
    // The earlier caller is cancelled rather than handed the second user's token, which belongs to
    // a different account from the one it asked for.
    EXPECT_EQ(failureOf(std::move(waiting)), "cancelled");
    EXPECT_EQ(auth->currentUser(), second);
    EXPECT_EQ(storedSession().user, second);
}

// The signal stands for a change of user. A new token for the same user and a sign-out with nobody
// signed in leave the count alone.
TEST_F(AuthServiceTest, AnnouncesTheUserOnlyWhenItChanges) {
    QSignalSpy changes(auth.get(), &tolm::AuthService::currentUserChanged);
    const AuthUser user = signIn();
    EXPECT_EQ(changes.count(), 1);
    runTask(auth->accessToken(true)); // a refreshed token for the same user
    EXPECT_EQ(auth->currentUser(), user);
    EXPECT_EQ(changes.count(), 1);
    runTask(auth->signOut());
    EXPECT_EQ(changes.count(), 2);
    runTask(auth->signOut());
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(AuthServiceTest, SignOutClearsEvenWithoutTheNetwork) {
    signIn();
    heard.clear();
    // The connection drops before the logout is answered. Clearing the local session must not
    // depend on that answer.
    service.inject({tolm::devservice::Failure::Kind::drop, {}, "/auth/v1/logout", 0, {}, -1});
    runTask(auth->signOut());
    EXPECT_EQ(heard, (std::vector<std::optional<AuthUser>>{std::nullopt}));
    // At least one, so the check holds even if the dropped request is sent again.
    EXPECT_EQ(service.receivedRequests("/auth/v1/logout").size() >= 1, true);
    ASSERT_TRUE(waitUntil([&] { return !store.blob(); }));

    // With nobody signed in, a sign-out must send nothing, which only an emptied list can show.
    service.clearReceived();
    runTask(auth->signOut());
    EXPECT_TRUE(service.receivedRequests().isEmpty());
    EXPECT_EQ(heard.size(), 1u) << "signing out again changes nothing";
    EXPECT_EQ(auth->currentUser(), std::nullopt);
}

// A sign-in counts only once the keychain has taken it: a refused write fails the call before any
// user is set or announced.
TEST_F(AuthServiceTest, TheKeychainRefusingASignInLeavesTheUserOut) {
    store.refuseWrites(-25308);
    runTask(auth->sendEmailCode("ada@example.com"));
    EXPECT_EQ(
        failureOf(auth->verifyEmailCode("ada@example.com", *service.auth().lastCode("ada@example.com"))),
        "Tolm could not save your sign-in to the keychain (-25308).");
    EXPECT_EQ(auth->currentUser(), std::nullopt);
    EXPECT_TRUE(heard.empty());
}

// Unlike a sign-in, a refresh survives a refused write. The old refresh token is already spent, so
// dropping the new session would leave the user with nothing that works.
TEST_F(AuthServiceTest, TheKeychainRefusingARefreshKeepsTheNewTokenInMemory) {
    signIn();
    const StoredSession old = storedSession();
    leaveSeconds(10);
    store.refuseWrites(-1);
    const QString fresh = runTask(auth->accessToken());
    EXPECT_NE(fresh, old.accessToken);
    EXPECT_EQ(runTask(auth->accessToken()), fresh);
    // The refused write is counted too: one write for the sign-in and one for the refresh.
    ASSERT_TRUE(waitUntil([&] { return store.writes() >= 2; }));
    EXPECT_EQ(storedSession().accessToken, old.accessToken);
}

TEST_F(AuthServiceTest, ExpiryComesFromTheReply) {
    struct Row {
        const char* name;
        QJsonObject extra;
        qint64 expected;
    };
    // Taken once, because the clock stands still unless a test moves it.
    const qint64 now = clock.nowMilliseconds();
    // An absolute expires_at wins over expires_in, which counts from now. With neither, the
    // session is given an hour, 3,600,000 ms. The replies use seconds, so 120 becomes 120,000 ms.
    const std::vector<Row> rows{
        {"ExpiresAt", {{"expires_at", 1'900'000'000}, {"expires_in", 5}}, 1'900'000'000'000},
        {"ExpiresIn", {{"expires_in", 120}}, now + 120'000},
        {"Neither", {}, now + 3'600'000}};
    for (const Row& row : rows) {
        QJsonObject body{{"access_token", "a"}, {"refresh_token", "r"}, {"user", QJsonObject{{"id", "u"}}}};
        for (auto it = row.extra.begin(); it != row.extra.end(); ++it) {
            body.insert(it.key(), it.value());
        }
        // Despite its name, failNext serves whatever status and body it is given. Here that is a
        // successful reply, so the code below need not be one that was sent.
        service.failNext("/auth/v1/verify", 200, QJsonDocument(body).toJson());
        runTask(auth->verifyEmailCode("ada@example.com", "123456"));
        EXPECT_EQ(storedSession().expiresAtMilliseconds(), row.expected) << row.name;
    }
}

TEST_F(AuthServiceTest, AnExpiryOutsideAnyRealDateIsHeldToTheFarPastOrFuture) {
    struct Row {
        const char* name;
        double expiresAt;
        bool refreshed;
    };
    // Seconds are multiplied by 1000 for the comparison: 9.3e15 gives 9.3e18, just above the
    // largest signed 64-bit value of about 9.22e18. An unchecked conversion could turn that far
    // future into nonsense, so the value is held at the limit and still counts as future.
    const Row rows[] = {
        {"FarFuture", 1e300, false}, {"JustPastTheSignedRange", 9.3e15, false}, {"FarPast", -1e300, true}};
    for (const Row& row : rows) {
        const QJsonObject body{{"access_token", "a"},
                               {"refresh_token", "r"},
                               {"expires_at", row.expiresAt},
                               {"user", QJsonObject{{"id", "u"}}}};
        service.failNext("/auth/v1/verify", 200, QJsonDocument(body).toJson());
        runTask(auth->verifyEmailCode("ada@example.com", "123456"));
        const qint64 expiry = storedSession().expiresAtMilliseconds();
        EXPECT_EQ(expiry > clock.nowMilliseconds(), !row.refreshed) << row.name;
        const int before = refreshRequests();
        // A reply is ready even where no refresh is expected, so an unwanted refresh would show up
        // as "new" in place of "a".
        service.failNext("/auth/v1/token", 200,
                         R"({"access_token":"new","refresh_token":"next","expires_in":3600})");
        EXPECT_EQ(runTask(auth->accessToken()), row.refreshed ? "new" : "a") << row.name;
        EXPECT_EQ(refreshRequests() - before, row.refreshed ? 1 : 0) << row.name;
    }
}

TEST_F(AuthServiceTest, AKeychainThatCannotKeepTheSessionIsReported) {
    QSignalSpy reports(auth.get(), &tolm::AuthService::sessionStoreFailed);
    signIn();
    leaveSeconds(10);
    store.refuseWrites(-25308);
    // The call itself succeeds with the new token. The signal is the way the failed write becomes
    // known.
    runTask(auth->accessToken());
    ASSERT_TRUE(waitUntil([&] { return reports.size() == 1; }));
    EXPECT_EQ(reports.at(0).at(0).toString(), "Tolm could not save your sign-in to the keychain (-25308).");

    store.refuseWrites(std::nullopt);
    store.refuseReads(5);
    // Built by hand and not through makeService, so that the spy is connected before restore()
    // runs.
    tolm::AuthService restarted(environment(), store, transport, clock);
    QSignalSpy unread(&restarted, &tolm::AuthService::sessionStoreFailed);
    // A failed read is not thrown to the caller: it gives no user and is reported through the
    // signal.
    EXPECT_EQ(runTask(restarted.restore()), std::nullopt);
    ASSERT_EQ(unread.size(), 1);
    EXPECT_EQ(unread.at(0).at(0).toString(), "Tolm could not read your sign-in from the keychain (5).");
    EXPECT_EQ(store.removals(), 0) << "what the keychain holds stays for a later start";
}

TEST_F(AuthServiceTest, ARefreshKeepsOrReplacesTheUserAndAnnouncesOnlyAReplacement) {
    const AuthUser user = signIn();
    heard.clear();
    leaveSeconds(10);
    // The reply names no user, so the known one stays and nothing is announced.
    service.failNext("/auth/v1/token", 200,
                     R"({"access_token":"new","refresh_token":"next","expires_in":3600})");
    EXPECT_EQ(runTask(auth->accessToken()), "new");
    EXPECT_EQ(auth->currentUser(), user);
    EXPECT_TRUE(heard.empty());

    // A reply that carries a changed user replaces it, and that change is announced.
    service.failNext("/auth/v1/token", 200,
                     R"({"access_token":"newer","refresh_token":"last","expires_in":3600,)"
                     R"("user":{"id":")" +
                         user.id.toUtf8() + R"(","email":"ada@new.example"}})");
    // Forced because the token just received is good for another hour.
    EXPECT_EQ(runTask(auth->accessToken(true)), "newer");
    EXPECT_EQ(auth->currentUser()->email, QString("ada@new.example"));
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard.back(), auth->currentUser());

    // Tokens without a user make no session. The failed sign-in leaves the user already signed in
    // untouched.
    service.failNext("/auth/v1/verify", 200, R"({"access_token":"a","refresh_token":"r"})");
    EXPECT_EQ(failureOf(auth->verifyEmailCode("ada@example.com", "123456")),
              "Sign-in did not return an account.");
    EXPECT_EQ(auth->currentUser()->email, QString("ada@new.example"));
}

TEST_F(AuthServiceTest, RestoreLeavesAnUnreadableItemAlone) {
    // The refresh token is missing, so the item does not decode.
    store.setBlob(QByteArray(R"({"accessToken":"a","expiresAt":1,"user":{"id":"u"}})"));
    EXPECT_EQ(runTask(auth->restore()), std::nullopt);
    EXPECT_TRUE(store.blob());
    EXPECT_EQ(store.removals(), 0);
    // The next sign-in simply writes over the item that could not be read.
    signIn();
    EXPECT_TRUE(StoredSession::decode(*store.blob()));
}

// A keychain that answers a read only when the test lets it, as the secret service may take its time.
class SlowReadStore final : public tolm::SessionStoring {
public:
    QCoro::Task<std::optional<QByteArray>> read() override {
        co_await gate.wait();
        // Copied after the gate opens, so the answer is what the store holds at that moment and
        // not what it held when the read was asked for.
        co_return std::optional<QByteArray>(blob);
    }
    QCoro::Task<void> write(QByteArray bytes) override {
        blob = std::move(bytes);
        co_return;
    }
    QCoro::Task<void> remove() override {
        blob.reset();
        co_return;
    }

    tolm::testing::Gate gate;
    std::optional<QByteArray> blob;
};

TEST_F(AuthServiceTest, ASignOutWhileTheSessionIsReadKeepsTheUserOut) {
    signIn();
    SlowReadStore slow;
    // Starts with the session that the fixture's own service has just stored, so the restore would
    // succeed if nothing interfered.
    slow.blob = store.blob();
    tolm::AuthService restarted(environment(), slow, transport, clock);
    auto restoring = restarted.restore();
    // The service knows of no user yet, because the read is still waiting. The sign-out must count
    // all the same, or the restore would sign the user in afterwards.
    runTask(restarted.signOut());
    slow.gate.open();
    EXPECT_EQ(runTask(std::move(restoring)), std::nullopt);
    EXPECT_EQ(restarted.currentUser(), std::nullopt);
    // The stored session has to go as well, or the next start would restore it.
    EXPECT_TRUE(waitUntil([&] { return !slow.blob; }));
}

TEST_F(AuthServiceTest, ProfileReloadReplacesAndAnnouncesTheUserOfTheSameAccount) {
    const AuthUser user = signIn();
    heard.clear();
    // Changes the account on the service's side under the same id, so the reload finds a new name
    // for the same user.
    auto seeded = *service.auth().user(user.id);
    seeded.fullName = QString("Ada Lovelace");
    service.auth().seedUser(seeded);
    EXPECT_EQ(runTask(auth->refreshUser()).name, QString("Ada Lovelace"));
    EXPECT_EQ(auth->currentUser()->name, QString("Ada Lovelace"));
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard.back(), auth->currentUser());
    heard.clear();

    // The second half signs out while a reload is in flight. The late profile must not bring the
    // user back.
    service.holdNext("/auth/v1/user");
    auto reload = auth->refreshUser();
    ASSERT_TRUE(waitUntil([&] { return service.heldCount() == 1; }));
    runTask(auth->signOut());
    service.releaseHeld();
    EXPECT_EQ(failureOf(std::move(reload)), "cancelled");
}

// A refresh abandoned because of a new sign-in must not leave the service waiting on it for good.
TEST_F(AuthServiceTest, ASignInDuringARefreshLeavesLaterRefreshesWorking) {
    signIn("first@example.com");
    leaveSeconds(10);
    service.holdNext("/auth/v1/token");
    auto waiting = auth->accessToken();
    ASSERT_TRUE(waitUntil([&] { return service.heldCount() == 1; }));
    const AuthUser second = signIn("second@example.com");
    service.releaseHeld();
    EXPECT_EQ(failureOf(std::move(waiting)), "cancelled");

    const StoredSession signedIn = storedSession();
    // Counts from the second session's expiry, since that is the one now stored.
    leaveSeconds(10);
    const QString refreshed = runTask(auth->accessToken());
    EXPECT_NE(refreshed, signedIn.accessToken);
    const QString forced = runTask(auth->accessToken(true));
    EXPECT_NE(forced, refreshed);
    EXPECT_EQ(auth->currentUser(), second);
    // The abandoned refresh, the stale one and the forced one.
    EXPECT_EQ(refreshRequests(), 3);
}

TEST_F(AuthServiceTest, ASignOutNeverClearsANewerSignIn) {
    signIn("first@example.com");
    heard.clear();
    service.holdNext("/auth/v1/logout");
    auto signingOut = auth->signOut();
    ASSERT_TRUE(waitUntil([&] { return service.heldCount() == 1; }));
    // The first user's logout is still unanswered when this sign-in completes.
    const AuthUser second = signIn("second@example.com");
    service.releaseHeld();
    runTask(std::move(signingOut));
    EXPECT_EQ(auth->currentUser(), second);
    // The second user replaces the first directly. An empty entry before or after would mean that
    // the sign-out had also acted on the user.
    EXPECT_EQ(heard, (std::vector<std::optional<AuthUser>>{second}));
    // Gives a removal that is still queued the chance to run, so that a wrong one would show in
    // the store.
    QCoreApplication::processEvents();
    ASSERT_TRUE(store.blob());
    EXPECT_EQ(storedSession().user, second);
}

TEST_F(AuthServiceTest, AProfileOfAnotherAccountIsDropped) {
    const AuthUser user = signIn();
    const QByteArray kept = *store.blob();
    const int writes = store.writes();
    // A good reply with another id. Taking it over would put one account's profile beside another
    // account's tokens.
    service.failNext("/auth/v1/user", 200, R"({"id":"someone-else","email":"eve@example.com"})");
    EXPECT_EQ(failureOf(auth->refreshUser()), "cancelled");
    EXPECT_EQ(auth->currentUser(), user);
    QCoreApplication::processEvents();
    // Nothing was written at all, which the comparison of the bytes alone could not tell.
    EXPECT_EQ(store.writes(), writes);
    EXPECT_EQ(*store.blob(), kept);
}

// An in-memory keychain whose writes, while `holding` is set, wait until the test lets each one finish.
class HeldWriteStore final : public tolm::SessionStoring {
public:
    QCoro::Task<std::optional<QByteArray>> read() override { co_return std::optional<QByteArray>(blob); }
    // Takes the bytes by value because the coroutine can outlast its caller. Until its gate opens,
    // the old blob stays visible.
    QCoro::Task<void> write(QByteArray bytes) override {
        if (holding) {
            // Shared between the queue and this coroutine, so taking it off the queue does not
            // destroy it while somebody still waits on it.
            auto gate = std::make_shared<tolm::testing::Gate>();
            held.push_back(gate);
            co_await gate->wait();
        }
        blob = std::move(bytes);
    }
    QCoro::Task<void> remove() override {
        blob.reset();
        co_return;
    }
    void releaseAll() {
        // Cleared before any gate opens, because a resumed writer may start another write at once,
        // and that one should pass straight through.
        holding = false;
        while (!held.empty()) {
            auto gate = held.front();
            // Taken off before it is opened, so code that runs during open() finds the queue
            // already up to date.
            held.pop_front();
            gate->open();
        }
    }

    bool holding = false;
    std::deque<std::shared_ptr<tolm::testing::Gate>> held;
    std::optional<QByteArray> blob;
};

// Wall time of the fixture's clock, with a one-time action run when the service next reads it: the moment
// a sign-in's reply is turned into a session, before its keychain turn.
class ClockWithHook final : public tolm::Clock {
public:
    // Keeps only a reference, so the wrapped clock has to outlive this one.
    explicit ClockWithHook(const tolm::Clock& clock)
        : m_clock(clock) {}
    qint64 nowMilliseconds() const override {
        // The hook is emptied before it is called, so a clock read made by the action itself does
        // not start it again.
        if (auto action = std::exchange(onNextRead, {})) {
            action();
        }
        return m_clock.nowMilliseconds();
    }
    qint64 monotonicMilliseconds() const override { return m_clock.monotonicMilliseconds(); }

    // Mutable because the hook is used up inside a const read.
    mutable std::function<void()> onNextRead;

private:
    const tolm::Clock& m_clock;
};

// The same tests' base with the service rebuilt on a keychain whose writes can be held and on a
// clock with a hook. The fixture's own store takes no part once set-up is done.
class HeldKeychain : public AuthServiceTest {
protected:
    void SetUp() override {
        AuthServiceTest::SetUp();
        auth = std::make_unique<tolm::AuthService>(environment(), keychain, transport, hookedClock);
        // The service is a new object, so it needs a connection of its own to fill `heard`.
        QObject::connect(auth.get(), &tolm::AuthService::currentUserChanged,
                         [this] { heard.push_back(auth->currentUser()); });
    }
    // The order matters: waiting writes are let go first, then the service is destroyed. It refers
    // to the keychain and the clock declared in this class, and these are destroyed before the
    // members of the base class, `auth` included.
    void TearDown() override {
        keychain.releaseAll();
        auth.reset();
    }

    // Hides the base version, which would read the fixture's store and find no session there. It
    // needs a session in this keychain.
    void leaveSeconds(qint64 seconds) {
        clock.setWallTime(StoredSession::decode(*keychain.blob)->expiresAtMilliseconds() - seconds * 1000);
    }

    std::optional<AuthUser> keychainUser() const {
        if (!keychain.blob) {
            return std::nullopt;
        }
        return StoredSession::decode(*keychain.blob)->user;
    }

    HeldWriteStore keychain;
    ClockWithHook hookedClock{clock};
};

class SignOutDuringSignIn : public HeldKeychain, public ::testing::WithParamInterface<bool> {};

TEST_P(SignOutDuringSignIn, WinsAndLeavesNothingStored) {
    const bool signedInBefore = GetParam();
    if (signedInBefore) {
        signIn("first@example.com");
    }
    heard.clear();
    // Set only now, since the first user's sign-in has to get its write through.
    keychain.holding = true;
    const QString email = "second@example.com";
    runTask(auth->sendEmailCode(email));
    auto signingIn = auth->verifyEmailCode(email, *service.auth().lastCode(email));
    // A held write means that the reply has arrived and the sign-in is waiting for the keychain,
    // the last moment at which a sign-out can overtake it.
    ASSERT_TRUE(waitUntil([&] { return keychain.held.size() == 1; }));

    runTask(auth->signOut());
    // The overtaken write may still reach the keychain here, so the session it stores has to be
    // removed again.
    keychain.releaseAll();
    EXPECT_EQ(failureOf(std::move(signingIn)), "cancelled");
    EXPECT_EQ(auth->currentUser(), std::nullopt);
    EXPECT_TRUE(waitUntil([&] { return !keychain.blob; }));
    // Looks once more after pending events, in case a late write puts the session back after the
    // removal.
    QCoreApplication::processEvents();
    EXPECT_FALSE(keychain.blob);
    // Only a user who was signed in is announced gone; the cancelled sign-in never showed.
    EXPECT_EQ(heard, signedInBefore ? std::vector<std::optional<AuthUser>>{std::nullopt}
                                    : std::vector<std::optional<AuthUser>>{});
    EXPECT_EQ(failureOf(auth->accessToken()), "Sign in to Tolm first.");
}

INSTANTIATE_TEST_SUITE_P(Rows, SignOutDuringSignIn, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "SignedIn" : "SignedOut"; });

TEST_F(HeldKeychain, AClearWaitingForTheKeychainKeepsASessionSignedInMeanwhile) {
    signIn("first@example.com");
    // A refresh whose keychain write is slow holds the keychain while the user signs out.
    keychain.holding = true;
    leaveSeconds(10);
    // Returns although its write is still held: a refreshed token is handed out without waiting
    // for the keychain.
    runTask(auth->accessToken());
    ASSERT_EQ(keychain.held.size(), 1u);
    // The removal has to queue behind the held write, while the user is already gone from memory.
    runTask(auth->signOut());
    EXPECT_EQ(auth->currentUser(), std::nullopt);

    // The slow write ends just as the next sign-in's reply arrives, so the sign-in takes the keychain
    // before the waiting removal does.
    const QString email = "second@example.com";
    runTask(auth->sendEmailCode(email));
    // Runs when the sign-in next reads the time to work out its expiry. It also ends the holding,
    // so the sign-in's own write goes straight through.
    hookedClock.onNextRead = [this] { keychain.releaseAll(); };
    const AuthUser second = runTask(auth->verifyEmailCode(email, *service.auth().lastCode(email)));
    // Several rounds, because each resumed coroutine may queue the next step. By then the old
    // removal has had its turn and must have left the newer session alone.
    for (int round = 0; round < 5; ++round) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(auth->currentUser(), second);
    // Memory and keychain are compared separately, because a wrong removal would show only in the
    // keychain until the next start.
    EXPECT_EQ(keychainUser(), second);
}

// A Qt message handler is a plain function without state of its own, so the list it fills is
// reached through this pointer.
std::vector<QString>* loggedLines = nullptr;

void keepLogLine(QtMsgType, const QMessageLogContext&, const QString& message) {
    // Null outside the one test that collects lines, and then the message is dropped.
    if (loggedLines) {
        loggedLines->push_back(message);
    }
}

TEST_F(AuthServiceTest, NoTokenOrCodeReachesTheLogOrAnErrorText) {
    std::vector<QString> lines;
    loggedLines = &lines;
    // The previous handler is kept and put back before the checks, since `lines` lives only as
    // long as this test.
    const QtMessageHandler previous = qInstallMessageHandler(keepLogLine);
    QStringList secrets;
    QStringList sentences;

    const QString email = "ada@example.com";
    runTask(auth->sendEmailCode(email));
    const QString code = *service.auth().lastCode(email);
    QString wrong = code;
    // Moves the last of six digits one step, with 9 going to 0, so the wrong code is well formed
    // but never equals the real one.
    wrong[5] = QChar(u'0' + (code[5].digitValue() + 1) % 10);
    secrets << code << wrong;
    sentences << failureOf(auth->verifyEmailCode(email, wrong));
    runTask(auth->verifyEmailCode(email, code));
    // The order counts: after the two codes, the access token is entry 2 and the refresh token
    // entry 3, which the refusal below quotes by its index.
    secrets << storedSession().accessToken << storedSession().refreshToken;

    // A refresh the keychain cannot keep, then one the server refuses with the token in its own message.
    store.refuseWrites(-25308);
    leaveSeconds(10);
    secrets << runTask(auth->accessToken());
    store.refuseWrites(std::nullopt);
    // The service's own message carries a token here, so passing that message on to the user or
    // the log would be caught.
    service.failNext("/auth/v1/token", 401,
                     R"({"msg":"Invalid Refresh Token: )" + secrets.at(3).toUtf8() + R"("})");
    sentences << failureOf(auth->accessToken(true));

    qInstallMessageHandler(previous);
    loggedLines = nullptr;
    EXPECT_EQ(sentences,
              (QStringList{"That code didn't match or has expired. Request a new code.", expired}));
    // Without this, the loops below would pass on an empty log and prove nothing.
    EXPECT_GE(lines.size(), 3u) << "the failed requests and the refused keychain write are logged";
    for (const QString& secret : secrets) {
        for (const QString& line : lines) {
            EXPECT_FALSE(line.contains(secret)) << line.toStdString();
        }
        for (const QString& sentence : sentences) {
            EXPECT_FALSE(sentence.contains(secret)) << sentence.toStdString();
        }
    }
}

struct CallbackRow {
    const char* name;
    const char* url;
    std::map<QString, QString> items;
    friend void PrintTo(const CallbackRow& row, std::ostream* out) { *out << row.name; }
};

class CallbackItems : public ::testing::TestWithParam<CallbackRow> {};

// Compared as a whole map, so an unexpected extra key fails as well as a wrong value.
TEST_P(CallbackItems, QueryWinsOverFragment) {
    const CallbackRow& row = GetParam();
    const auto items = tolm::AuthService::callbackItems(QUrl::fromEncoded(row.url));
    EXPECT_EQ(items.toStdMap(), row.items);
}

// Within the query the last value of a key wins, within the fragment the first, and a query value
// beats a fragment value. A key without an equals sign is skipped, while "x=" counts as present
// and empty.
INSTANTIATE_TEST_SUITE_P(
    Rows, CallbackItems,
    ::testing::Values(CallbackRow{"Code", "tolm://auth-callback?code=abc", {{"code", "abc"}}},
                      CallbackRow{"LaterQueryWins", "tolm://auth-callback?code=a&code=b", {{"code", "b"}}},
                      CallbackRow{"ValuelessSkipped", "tolm://auth-callback?code&x=", {{"x", ""}}},
                      CallbackRow{"FragmentFirstWins",
                                  "tolm://auth-callback#error=one&error=two&code=c",
                                  {{"error", "one"}, {"code", "c"}}},
                      CallbackRow{
                          "QueryBeatsFragment", "tolm://auth-callback?code=q#code=f", {{"code", "q"}}},
                      CallbackRow{"Decoded",
                                  "tolm://auth-callback#error_description=Try%20later",
                                  {{"error_description", "Try later"}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct WebCallbackRow {
    const char* name;
    const char* url;
    QString outcome;
    friend void PrintTo(const WebCallbackRow& row, std::ostream* out) { *out << row.name; }
};

class WebCallbacks : public AuthFixture, public ::testing::WithParamInterface<WebCallbackRow> {};

TEST_P(WebCallbacks, EndWithoutSigningIn) {
    const WebCallbackRow& row = GetParam();
    // The PKCE pair is freshly made and belongs to no sign-in that was begun, so not even a
    // well-formed code can succeed with it.
    EXPECT_EQ(failureOf(auth->completeWebSignIn(QUrl::fromEncoded(row.url), tolm::PKCE::generate())),
              row.outcome);
    EXPECT_EQ(auth->currentUser(), std::nullopt);
    EXPECT_TRUE(heard.empty());
}

// Two error names mean that the user backed out and end as cancelled, even with a code beside
// them. Any other error, a lone description or an empty code gives one fixed sentence, and the
// wording carried in the address is never shown. A code that is present but unknown gets a
// sentence of its own.
INSTANTIATE_TEST_SUITE_P(
    Rows, WebCallbacks,
    ::testing::Values(
        WebCallbackRow{"AccessDenied", "tolm://auth-callback#error=access_denied", "cancelled"},
        WebCallbackRow{"UserCancelled", "tolm://auth-callback?error=user_cancelled_login&code=x",
                       "cancelled"},
        WebCallbackRow{"OtherErrorWithDescription",
                       "tolm://auth-callback#error=server_error&error_description=Provider%20is%20down.",
                       "Sign-in did not complete. Try again."},
        WebCallbackRow{
            "PageWordingIsNotShown",
            "tolm://auth-callback?error=server_error&error_description=Account%20locked%2C%20call%20us",
            "Sign-in did not complete. Try again."},
        WebCallbackRow{"OtherErrorAlone", "tolm://auth-callback?error=server_error",
                       "Sign-in did not complete. Try again."},
        WebCallbackRow{"BlankDescription", "tolm://auth-callback?error=server_error&error_description=%20",
                       "Sign-in did not complete. Try again."},
        WebCallbackRow{"OnlyDescription", "tolm://auth-callback#error_description=nope",
                       "Sign-in did not complete. Try again."},
        WebCallbackRow{"EmptyCode", "tolm://auth-callback?code=", "Sign-in did not complete. Try again."},
        WebCallbackRow{"UnknownCode", "tolm://auth-callback?code=made-up",
                       "Sign-in took too long. Try again."}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
