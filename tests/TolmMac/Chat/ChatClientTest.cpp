/*
 * Checks the client's requests for chat lists, searches, message history and task activity: what
 * goes out, how replies are read and which error each failure becomes. Tests seed the service or
 * inject a failure, run one client call with runTask() or thrownBy(), then compare the result with
 * the requests and token calls that were recorded. Since the service starts out accepting the
 * first token, a plain call makes one request; tests of the repeat change the accepted token
 * before calling. Tables cover the query strings and the wording of failed replies.
 */
#include "ChatClientFixture.h"
#include "TolmCore/DecodingError.h"
#include "TolmCore/Error.h"
#include "TolmMac/Backend/BackendError.h"
#include "TolmMac/Support/UserFacingError.h"
#include "testsupport/ThrownBy.h"

#include <QJsonDocument>
#include <QUrlQuery>

namespace {

using tolm::BackendError;
using tolm::TolmChatPage;
using tolm::testing::ChatClientFixture;
using tolm::testing::runTask;
using tolm::testing::thrownBy;

using ChatClientTest = ChatClientFixture;

// Kept as a list of decoded pairs, because a map would lose the order and any repeated name.
QList<std::pair<QString, QString>> items(const tolm::devservice::ServerRequest& request) {
    QList<std::pair<QString, QString>> result;
    for (const auto& [name, value] : request.query.queryItems(QUrl::FullyDecoded)) {
        result.append({name, value});
    }
    return result;
}

// A client call and the path and query it must produce. The call returns Task<void>, so requests
// with different result types fit in one table.
struct QueryRow {
    const char* name;
    std::function<QCoro::Task<void>(tolm::TolmChatClient&)> call;
    QString path;
    QList<std::pair<QString, QString>> query;
    friend void PrintTo(const QueryRow& row, std::ostream* out) { *out << row.name; }
};

class ChatClientQueryTest : public ChatClientFixture, public ::testing::WithParamInterface<QueryRow> {};

const QString knownThread = QString::fromLatin1(ChatClientFixture::threadId);

// Drops the page so that a list call fits QueryRow::call. The task is taken by value and lives in
// this frame until it finishes.
QCoro::Task<void> ignore(QCoro::Task<TolmChatPage> task) {
    co_await std::move(task);
}

// One call must make exactly one GET, with its query items in the order of the row.
TEST_P(ChatClientQueryTest, SendsTheQueryItemsInOrder) {
    // One row asks for the upper-case spelling of the id, so an empty history is seeded under both
    // spellings.
    service.chat().seedMessages(knownThread, {});
    service.chat().seedMessages(knownThread.toUpper(), {});
    runTask(GetParam().call(*client));
    const auto requests = chatRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, GetParam().path);
    EXPECT_EQ(items(requests[0]), GetParam().query);
    // A raw "+" reads as a space to the service's query parser.
    EXPECT_FALSE(requests[0].query.query(QUrl::FullyEncoded).contains(u'+'));
    // The service accepts "stale" here, so the first attempt succeeds and no repeat adds a second
    // request.
    EXPECT_EQ(requests[0].header("Authorization"), QByteArray("Bearer stale"));
    EXPECT_EQ(requests[0].header("Accept"), QByteArray("application/json"));
    // A missing header turns into an empty value and fails the prefix check.
    EXPECT_TRUE(requests[0].header("X-Tolm-Client").value_or("").startsWith("tolm-mac/"));
}

// Optional items are left out when absent, as the first row shows by having no cursor. When
// searching, q goes between limit and cursor; in a history, beforeSeq comes last. The values
// contain blanks, "&", "=" and "+", which would split or change the query if they were not
// escaped: "C++ & co=1" has to come back as one item.
INSTANTIATE_TEST_SUITE_P(
    Queries, ChatClientQueryTest,
    ::testing::Values(QueryRow{"threadsWithoutCursor",
                               [](tolm::TolmChatClient& client) {
                                   return ignore(client.threads(std::nullopt, {}));
                               },
                               "/v1/chat/threads/page",
                               {{"limit", "30"}}},
                      QueryRow{"threadsWithCursor",
                               [](tolm::TolmChatClient& client) {
                                   return ignore(client.threads(QStringLiteral("a b&c"), {}));
                               },
                               "/v1/chat/threads/page",
                               {{"limit", "30"}, {"cursor", "a b&c"}}},
                      QueryRow{"searchKeepsPlusSigns",
                               [](tolm::TolmChatClient& client) {
                                   // The cursor is text that is passed on as given, even when it
                                   // looks like a number.
                                   return ignore(client.searchThreads(QStringLiteral("C++ & co=1"),
                                                                      QStringLiteral("30"), {}));
                               },
                               "/v1/chat/threads/page",
                               {{"limit", "30"}, {"q", "C++ & co=1"}, {"cursor", "30"}}},
                      QueryRow{"newestMessages",
                               [](tolm::TolmChatClient& client) -> QCoro::Task<void> {
                                   // ignore() takes page tasks, so a history call is awaited in a
                                   // coroutine of its own. The lambda captures nothing, so its
                                   // coroutine does not depend on the lambda object staying alive.
                                   co_await client.messages(knownThread, std::nullopt, {});
                               },
                               "/v1/chat/threads/" + knownThread + "/messages",
                               {{"newest", "true"}, {"limit", "200"}}},
                      QueryRow{"olderMessages",
                               [](tolm::TolmChatClient& client) -> QCoro::Task<void> {
                                   // An upper-case id is accepted and keeps its case in the path.
                                   co_await client.messages(knownThread.toUpper(), 512, {});
                               },
                               "/v1/chat/threads/" + knownThread.toUpper() + "/messages",
                               {{"newest", "true"}, {"limit", "200"}, {"beforeSeq", "512"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The search ignores case, so "c++" finds "Learning C++". The second title has a blank after its
// C, close to what "c++" turns into when plus signs are read as blanks, and it must stay out of
// the result.
TEST_F(ChatClientTest, SearchReachesTheServiceUnchanged) {
    service.chat().seedThread(thread(QString::fromLatin1(threadId), QStringLiteral("Learning C++")));
    service.chat().seedThread(
        thread(QStringLiteral("7f1c2a34-0b5d-4e7f-9a1b-2c3d4e5f6a7b"), QStringLiteral("C 1")));
    const TolmChatPage page = runTask(client->searchThreads(QStringLiteral("c++"), std::nullopt, {}));
    ASSERT_EQ(page.threads.size(), 1);
    EXPECT_EQ(page.threads[0].title, QStringLiteral("Learning C++"));
}

// Walks over a page boundary for chats and for messages. The first works with a cursor from the
// reply, the second with the sequence number of the oldest message at hand.
TEST_F(ChatClientTest, ReadsPagesAndHistory) {
    // One more than a page holds: T0 to T29 fill the first page and T30 is left for the second.
    for (int index = 0; index < 31; ++index) {
        // The index is padded to twelve digits, so 7 becomes 000000000007 and each id keeps the
        // shape of a UUID.
        service.chat().seedThread(
            thread(QStringLiteral("00000000-0000-4000-8000-%1").arg(index, 12, 10, QLatin1Char('0')),
                   QStringLiteral("T%1").arg(index)));
    }
    const TolmChatPage first = runTask(client->threads(std::nullopt, {}));
    EXPECT_EQ(first.threads.size(), 30);
    ASSERT_TRUE(first.nextCursor.has_value());
    const TolmChatPage second = runTask(client->threads(first.nextCursor, {}));
    ASSERT_EQ(second.threads.size(), 1);
    EXPECT_EQ(second.threads[0].title, QStringLiteral("T30"));
    // A missing cursor is how the last page is recognised.
    EXPECT_FALSE(second.nextCursor.has_value());

    QJsonArray history;
    // Of 600 messages the newest 200 are 401 to 600. Asking before 401 excludes 401 itself and
    // gives 201 to 400, so the two pages meet without a gap or a repeat.
    for (int seq = 1; seq <= 600; ++seq) {
        history.append(message(seq, QStringLiteral("m")));
    }
    service.chat().seedMessages(QString::fromLatin1(threadId), history);
    const auto newest = runTask(client->messages(QString::fromLatin1(threadId), std::nullopt, {}));
    ASSERT_EQ(newest.size(), 200);
    EXPECT_EQ(newest.first().seq, 401);
    const auto older = runTask(client->messages(QString::fromLatin1(threadId), 401, {}));
    ASSERT_EQ(older.size(), 200);
    EXPECT_EQ(older.last().seq, 400);
}

// A large history must be read whole, without a size limit or a timeout cutting it off.
TEST_F(ChatClientTest, HistoryWithManyFullSizeAttachmentsIsRead) {
    // The 8 leading bytes and 1,999,992 more make an image of exactly 2,000,000 bytes, which is
    // 2,666,668 characters in base64.
    const QByteArray image = QByteArray::fromHex("89504E470D0A1A0A") + QByteArray(1'999'992, 'p');
    const QJsonObject attachment{{"id", "3f2504e0-4f89-11d3-9a0c-0305e82c3301"},
                                 {"name", "screen.png"},
                                 {"mimeType", "image/png"},
                                 {"data", QString::fromLatin1(image.toBase64())}};
    QJsonArray history;
    // Six messages with three attachments each carry 18 copies, about 48 million characters of
    // base64.
    for (int seq = 1; seq <= 6; ++seq) {
        QJsonObject sent = message(seq, QStringLiteral("see"));
        // Replaces the plain text content that message() has put in.
        sent["content"] =
            QJsonObject{{"text", "see"}, {"attachments", QJsonArray{attachment, attachment, attachment}}};
        history.append(sent);
    }
    service.chat().seedMessages(QString::fromLatin1(threadId), history);
    // Some 50 MB of history: slow under the sanitizers on a busy machine, so the hang guard waits longer.
    const auto read = runTask(client->messages(QString::fromLatin1(threadId), std::nullopt, {}), 120'000);
    ASSERT_EQ(read.size(), 6);
    EXPECT_EQ(read.last().content.attachments.size(), 3);
}

// Ids become part of the request path, so one such as "../../auth/v1/user" could lead to another
// address. Each call that takes an id has to check it first.
TEST_F(ChatClientTest, RefusesIdsThatAreNotUuidsBeforeAnyRequest) {
    // Generic, because the calls return tasks of different types. A failed ASSERT leaves just this
    // lambda, so the remaining ids are still tried.
    const auto expectRefused = [](auto&& task) {
        const auto error = thrownBy<tolm::UserFacingError>(std::move(task));
        ASSERT_TRUE(error) << "no error";
        EXPECT_EQ(error->message(), QStringLiteral("This chat could not be opened."));
    };
    expectRefused(client->messages(QStringLiteral("abc"), std::nullopt, {}));
    expectRefused(client->messages(QStringLiteral("../../auth/v1/user"), std::nullopt, {}));
    expectRefused(
        client->taskActivity(tolm::TolmComputerTaskReference{"computer_task", "x/../y", "codex"}, {}));
    // One digit short of a UUID, so a check that looks merely for hex digits and dashes would let
    // it through.
    expectRefused(client->send(QStringLiteral("6f1c2a34-0b5d-4e7f-9a1b-2c3d4e5f6a7"), {},
                               [](tolm::TolmChatEvent) -> QCoro::Task<> { co_return; }, {}));
    EXPECT_TRUE(chatRequests().isEmpty());
    // The token source was not asked either, so the id is checked before the token is fetched.
    EXPECT_TRUE(tokenCalls.isEmpty());
}

// A 401 makes the client ask its token source again, this time with true, and repeat the request
// once with the answer.
TEST_F(ChatClientTest, RepeatsOnceWithAForcedTokenAfter401) {
    service.chat().setAcceptedToken(QStringLiteral("fresh"));
    service.chat().seedThread(thread(QString::fromLatin1(threadId), QStringLiteral("One")));
    const TolmChatPage page = runTask(client->threads(std::nullopt, {}));
    EXPECT_EQ(page.threads.size(), 1);
    EXPECT_EQ(tokenCalls, (QList<bool>{false, true}));
    const auto requests = chatRequests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].header("Authorization"), QByteArray("Bearer fresh"));
}

// Neither "stale" nor "fresh" is accepted. The client gives up after the second 401 instead of
// asking for tokens without end, and reports the sign-in sentence.
TEST_F(ChatClientTest, SecondUnauthorizedReplyIsTheSignInSentence) {
    service.chat().setAcceptedToken(QStringLiteral("neither"));
    const auto error = thrownBy<BackendError>(client->threads(std::nullopt, {}));
    ASSERT_TRUE(error) << "no error";
    EXPECT_EQ(*error, BackendError(401, QStringLiteral("unauthorized"),
                                   QStringLiteral("Your Tolm sign-in expired. Sign in again.")));
    EXPECT_EQ(tokenCalls, (QList<bool>{false, true}));
    EXPECT_EQ(chatRequests().size(), 2);
}

// The source's own error reaches the caller with its type and sentence intact, not wrapped as a
// failed request.
TEST_F(ChatClientTest, TokenSourceErrorsPassUnchangedAndNothingIsSent) {
    // The unreachable co_return makes this lambda a coroutine, so the error is stored in the task
    // and thrown when the client awaits it, not by the call itself.
    tolm::TolmChatClient failing(transport, service.origin(), [](bool) -> QCoro::Task<QString> {
        throw tolm::UserFacingError(QStringLiteral("Sign in to Tolm first."));
        co_return QString();
    });
    const auto error = thrownBy<tolm::UserFacingError>(failing.threads(std::nullopt, {}));
    ASSERT_TRUE(error) << "no error";
    EXPECT_EQ(error->message(), QStringLiteral("Sign in to Tolm first."));
    EXPECT_TRUE(chatRequests().isEmpty());
}

// A failed reply and the whole error expected from it: status, code and sentence are compared
// together.
struct FailureRow {
    const char* name;
    int status;
    QByteArray body;
    BackendError expected;
    friend void PrintTo(const FailureRow& row, std::ostream* out) { *out << row.name; }
};

class ChatClientFailureTest : public ChatClientFixture, public ::testing::WithParamInterface<FailureRow> {};

// The client is called through threads(), but the failure applies to the path prefix that the chat
// requests share.
TEST_P(ChatClientFailureTest, FailedRepliesCarryTheirSentence) {
    service.failNext(QStringLiteral("/v1/chat/"), GetParam().status, GetParam().body);
    const auto error = thrownBy<BackendError>(client->threads(std::nullopt, {}));
    ASSERT_TRUE(error) << "no error";
    EXPECT_EQ(*error, GetParam().expected) << error->message().toStdString();
}

const QString forbidden = QStringLiteral("This account cannot open this chat.");

// Shows which source of wording wins. For 403 and 429 the status decides, though a code in the
// body is still kept. For a known code such as relay_capacity the client's own sentence replaces
// the server's "internal". Otherwise the server's message is shown, as with "Chats are resting.".
// A body that cannot be read or is empty gives the general sentence and no code. A 302 is reported
// like a failure, not followed.
INSTANTIATE_TEST_SUITE_P(
    Statuses, ChatClientFailureTest,
    ::testing::Values(
        FailureRow{"forbiddenWithoutBody", 403, {}, BackendError(403, std::nullopt, forbidden)},
        FailureRow{"forbiddenWithBody", 403, R"({"error":{"code":"deletion_in_progress","message":"x"}})",
                   BackendError(403, QStringLiteral("deletion_in_progress"), forbidden)},
        FailureRow{"serverMessage", 500, R"({"error":{"code":"overloaded","message":"Chats are resting."}})",
                   BackendError(500, QStringLiteral("overloaded"), QStringLiteral("Chats are resting."))},
        FailureRow{"knownCode", 409, R"({"error":{"code":"relay_capacity","message":"internal"}})",
                   BackendError(409, QStringLiteral("relay_capacity"),
                                QStringLiteral("Mac connections are busy. Try again shortly."))},
        FailureRow{"unreadableBody", 502, "<html>bad gateway</html>",
                   BackendError(502, std::nullopt,
                                QStringLiteral("Tolm could not complete that request. Try again."))},
        FailureRow{"redirectIsNotFollowed",
                   302,
                   {},
                   BackendError(302, std::nullopt,
                                QStringLiteral("Tolm could not complete that request. Try again."))},
        FailureRow{"tooManyRequests", 429, R"({"error":{"message":"slow down"}})",
                   BackendError(429, std::nullopt,
                                QStringLiteral("Too many requests. Wait a moment, then try again."))}),
    [](const auto& info) { return std::string(info.param.name); });

// The client cuts the page itself and does not rely on the service to respect the limit.
TEST_F(ChatClientTest, APageHoldsAtMostTheChatsAskedFor) {
    // A service that ignores the limit and sends 20,000 chats, on the list and on the search.
    QJsonArray threads;
    for (int index = 0; index < 20000; ++index) {
        threads.append(
            thread(QStringLiteral("00000000-0000-4000-8000-%1").arg(index, 12, 10, QLatin1Char('0')),
                   QStringLiteral("T%1").arg(index)));
    }
    // The reply wraps its content in a data object, and the cursor stands next to the threads.
    const QByteArray body =
        QJsonDocument(QJsonObject{{"data", QJsonObject{{"threads", threads}, {"nextCursor", "c2"}}}})
            .toJson();
    service.inject({tolm::devservice::Failure::Kind::status, "GET", QStringLiteral("/v1/chat/threads/page"),
                    200, body, 2});
    // The list is evaluated from left to right, so both requests are finished before the first
    // page is checked.
    for (const TolmChatPage& page : {runTask(client->threads(std::nullopt, {})),
                                     runTask(client->searchThreads(QStringLiteral("T"), std::nullopt, {}))}) {
        // The first 30 are kept in the order received, T0 to T29, and the other 19,970 are
        // dropped. The cursor is passed on as the service sent it.
        ASSERT_EQ(page.threads.size(), tolm::TolmChatClient::threadPageSize);
        EXPECT_EQ(page.threads.first().title, QStringLiteral("T0"));
        EXPECT_EQ(page.threads.last().title, QStringLiteral("T29"));
        EXPECT_EQ(page.nextCursor, QStringLiteral("c2"));
    }
}

// Both replies arrive with success, so the error comes from reading the body and has a different
// type from that of a failed status.
TEST_F(ChatClientTest, ReplyWithoutDataIsADecodingError) {
    service.inject({tolm::devservice::Failure::Kind::malformed, {}, QStringLiteral("/v1/chat/"), 200, {}, 1});
    EXPECT_THROW(runTask(client->threads(std::nullopt, {})), tolm::DecodingError);
    // This message has nothing but an id. One unreadable entry fails the whole history; it is not
    // skipped.
    service.chat().seedMessages(QString::fromLatin1(threadId), {QJsonObject{{"id", "m1"}}});
    EXPECT_THROW(runTask(client->messages(QString::fromLatin1(threadId), std::nullopt, {})),
                 tolm::DecodingError);
}

// A complete snapshot of a running task without items. The task id and the provider are parameters
// because the client compares them with the reference it was given.
QJsonObject snapshot(const QString& taskId, const QString& provider) {
    return {{"taskId", taskId},      {"provider", provider}, {"status", "running"},
            {"connected", true},     {"needsReview", false}, {"revision", QString(64, u'a')},
            {"items", QJsonArray{}}, {"truncated", false}};
}

// A snapshot is accepted when it belongs to the task and the provider that were asked for.
TEST_F(ChatClientTest, TaskActivityIsVerifiedAgainstTheReference) {
    const QString taskId = QStringLiteral("11111111-2222-4333-8444-555555555555");
    service.chat().seedActivity(taskId, snapshot(taskId, QStringLiteral("codex")));
    const auto read = runTask(client->taskActivity({"computer_task", taskId, "codex"}, {}));
    EXPECT_EQ(read.taskId, taskId);
    EXPECT_EQ(chatRequests().last().path, "/v1/chat/computer-tasks/" + taskId + "/activity");
    // The provider is not part of the request, so a wrong one can be noticed only by comparing the
    // reply.
    EXPECT_TRUE(chatRequests().last().query.isEmpty());
    // Same path and same reply as before, but the snapshot says "codex" where the reference says
    // "claude", so the client refuses it.
    EXPECT_THROW(runTask(client->taskActivity({"computer_task", taskId, "claude"}, {})), tolm::Error);
}

// A dropped connection and a service that stays silent are told apart: the first is reported as
// unreachable, the second as having stopped responding.
TEST_F(ChatClientTest, ARequestWithoutAReplyFailsWithTheChatsSentence) {
    service.inject({tolm::devservice::Failure::Kind::drop, {}, "/v1/chat/threads/page", 0, {}, -1});
    try {
        runTask(client->threads(std::nullopt, {}));
        ADD_FAILURE() << "no failure";
    } catch (const tolm::BackendError& error) {
        EXPECT_EQ(error, tolm::BackendError(0, "network", "Could not reach Tolm. Check your connection."));
    }
    // Cleared first, so that the next request is held instead of dropped.
    service.clearFailures();

    service.holdNext("/v1/chat/threads/page");
    // The task starts running when it is created, so the request goes out before runTask() awaits
    // it.
    auto task = client->threads(std::nullopt, {});
    // The clock may move only once the request is under way; time added earlier would not count
    // towards its timeout.
    ASSERT_TRUE(tolm::testing::waitUntil([&] { return service.heldCount() == 1; }));
    // The transport runs on this manual clock, so the full timeout passes without real waiting.
    clock.advance(tolm::TolmChatClient::requestTimeoutMilliseconds);
    try {
        runTask(std::move(task));
        ADD_FAILURE() << "no failure";
    } catch (const tolm::BackendError& error) {
        EXPECT_EQ(error.message(), "Tolm stopped responding. Refresh this chat before trying again.");
    }
    service.releaseHeld();
}

// A stop that was requested before the call ends it with Cancelled, and the request log stays
// empty.
TEST_F(ChatClientTest, CancelledBeforeTheRequestSendsNothing) {
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(runTask(client->threads(std::nullopt, stop.get_token())), tolm::Cancelled);
    EXPECT_TRUE(chatRequests().isEmpty());
}

// Chat paths are appended to the base address with its own path kept, so "/api" stays in front of
// "/v1/chat/". The plus sign is written as %2B, because a raw one would be read as a blank. No
// request is made; the address alone is compared.
TEST_F(ChatClientTest, TokenIsSentOnlyUnderTheBaseURL) {
    tolm::TolmChatClient nested(transport, QUrl(service.origin().toString() + QStringLiteral("/api")),
                                [](bool) -> QCoro::Task<QString> { co_return QStringLiteral("stale"); });
    EXPECT_EQ(nested.url(QStringLiteral("threads/page"), {{"q", "a+b"}}).toString(QUrl::FullyEncoded),
              service.origin().toString() + QStringLiteral("/api/v1/chat/threads/page?q=a%2Bb"));
}

} // namespace
