/*
 * Two tables pin down which sentence the user reads after a failed request. The first calls
 * BackendClient::message directly with a status and an optional body. The second makes the
 * loopback service fail, sends a real request through the fixture's client and compares the whole
 * BackendError, so it also covers how the reply is parsed. Both draw on the shared sentences
 * below, so a change of wording in the client must be made here too.
 */
#include "BackendFixture.h"

namespace {

using tolm::BackendClient;
using tolm::BackendError;
using tolm::BackendErrorBody;

const QString tooMany = "Too many requests. Wait a moment, then try again.";
const QString deleting = "Account deletion is in progress.";
const QString forbidden = "This Tolm account cannot use Mac connections.";
const QString expired = "Your Tolm sign-in expired. Sign in again.";
// The last resort, used when status, code and message all fail to supply a sentence.
const QString generic = "Tolm could not complete that request. Try again.";

// Grapheme clusters of several code points each, so that counting code units or bytes would go wrong.
QString family(int count) {
    // One family is three people and two zero-width joiners: 5 code points, 8 UTF-16 units, 18
    // UTF-8 bytes. So family(299) holds 2,392 units but must still count as 299 characters.
    return QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467").repeated(count);
}

struct MessageRow {
    const char* name;
    int status;
    // Without a value there was no usable body at all. That is a separate case from a body whose
    // code and message are both absent.
    std::optional<BackendErrorBody> body;
    QString expected;
    // GoogleTest finds this by argument-dependent lookup and names the row in its output instead
    // of dumping the object's bytes.
    friend void PrintTo(const MessageRow& row, std::ostream* out) { *out << row.name; }
};

BackendErrorBody body(std::optional<QString> code, std::optional<QString> message = std::nullopt) {
    return BackendErrorBody{std::move(code), std::move(message)};
}

class MessageTable : public ::testing::TestWithParam<MessageRow> {};

TEST_P(MessageTable, GivesTheRowsSentence) {
    EXPECT_EQ(BackendClient::message(GetParam().status, GetParam().body), GetParam().expected);
}

// The rows fix an order of precedence. Statuses 429, 401 and 403 win over code and message, except
// that 403 looks for the two deletion codes. Next comes a known code, matched with its exact case
// and even at status 0. Then the service's own message is passed on untouched if it has 1 to 299
// characters. For example, terminal_busy gives the generic wait sentence at 429, but the one about
// the current task at 409.
INSTANTIATE_TEST_SUITE_P(
    Rows, MessageTable,
    ::testing::Values(
        MessageRow{"TooManyWithAMessage", 429, body("terminal_busy", "Slow down"), tooMany},
        MessageRow{"TooManyWithoutBody", 429, std::nullopt, tooMany},
        MessageRow{"AccountDeletion", 403, body("account_deletion_in_progress"), deleting},
        MessageRow{"Deletion", 403, body("deletion_in_progress", "Gone soon"), deleting},
        MessageRow{"ForbiddenWithAMessage", 403, body("plan_required", "Upgrade now"), forbidden},
        MessageRow{"ForbiddenWithoutBody", 403, std::nullopt, forbidden},
        MessageRow{"ForbiddenDeletionInCapitals", 403, body("DELETION_IN_PROGRESS"), forbidden},
        MessageRow{"Unauthorized", 401, body("terminal_busy", "Bad token"), expired},
        MessageRow{"Busy", 409, body("terminal_busy", "internal"),
                   "Stop the current task before switching sessions."},
        MessageRow{"Offline", 409, body("terminal_offline"), "This Mac is offline right now."},
        MessageRow{"ProjectUnknown", 404, body("terminal_project_unknown"),
                   "Start one session in this folder first, then Tolm can open more there."},
        MessageRow{"UpdateRequired", 426, body("mac_update_required"),
                   "Update the Tolm connector on this Mac to continue."},
        MessageRow{"RelayCapacity", 503, body("relay_capacity"),
                   "Mac connections are busy. Try again shortly."},
        MessageRow{"ApprovalMissing", 409, body("approval_missing"),
                   "This Mac is no longer waiting for approval."},
        MessageRow{"NoReplyAtAll", 0, body("terminal_offline"), "This Mac is offline right now."},
        MessageRow{"CodeInCapitals", 409, body("Terminal_Busy", "Busy elsewhere"), "Busy elsewhere"},
        MessageRow{"ShortMessage", 500, body(std::nullopt, "The service is resting."),
                   "The service is resting."},
        MessageRow{"MessageKeptAsItCame", 500, body("other", "  spaced  "), "  spaced  "},
        MessageRow{"MessageOf299", 500, body(std::nullopt, family(299)), family(299)},
        MessageRow{"MessageOf300", 500, body(std::nullopt, family(300)), generic},
        MessageRow{"EmptyMessage", 500, body(std::nullopt, ""), generic},
        MessageRow{"EmptyErrorObject", 500, body(std::nullopt), generic},
        MessageRow{"NoBody", 500, std::nullopt, generic},
        MessageRow{"NoBodyNoReply", 0, std::nullopt, generic}),
    [](const auto& info) { return std::string(info.param.name); });

struct WireRow {
    const char* name;
    int status;
    QByteArray body;
    BackendError expected;
    friend void PrintTo(const WireRow& row, std::ostream* out) { *out << row.name; }
};

// The fixture is already a ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class FailedReply : public tolm::testing::BackendFixture, public ::testing::WithParamInterface<WireRow> {};

TEST_P(FailedReply, BecomesABackendError) {
    // The failure must be queued before the request is sent. It is registered under the full path,
    // while the client is given the path without /v1/.
    service.failNext("/v1/mac/sessions", GetParam().status, GetParam().body);
    const auto error = failure<BackendError>(client->send("GET", "mac/sessions", std::nullopt, 15'000));
    // Stops here when failure() gave nothing, since the next line dereferences the result.
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, GetParam().expected) << error->message().toStdString();
}

// A body that is not JSON, or whose error is not an object, leaves the code absent and gives the
// generic sentence. Code and message are read independently: in CodeNotText the number 7 is
// dropped, yet "Seven." is still shown.
INSTANTIATE_TEST_SUITE_P(
    Replies, FailedReply,
    ::testing::Values(
        WireRow{"KnownCodeKept", 409, R"({"error":{"code":"terminal_busy","message":"internal"}})",
                BackendError(409, "terminal_busy", "Stop the current task before switching sessions.")},
        WireRow{"ServiceMessage", 500, R"({"error":{"code":"overloaded","message":"Resting."}})",
                BackendError(500, "overloaded", "Resting.")},
        WireRow{"NotJson", 502, "<html>bad gateway</html>", BackendError(502, std::nullopt, generic)},
        WireRow{"NoErrorObject", 500, R"({"message":"Resting."})", BackendError(500, std::nullopt, generic)},
        WireRow{"ErrorAsText", 500, R"({"error":"Resting."})", BackendError(500, std::nullopt, generic)},
        WireRow{"CodeNotText", 409, R"({"error":{"code":7,"message":"Seven."}})",
                BackendError(409, std::nullopt, "Seven.")}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
