/*
 * Pins down which task references, tool calls and snapshots are accepted, and what a task feed
 * shows for them. Small builders produce valid JSON, and a test then spoils one part of it, so a
 * failure points at that part. Snapshots pass two separate gates: decode checks the shape of the
 * JSON, and validate checks the decoded values against limits and against the reference they are
 * meant for. The feed tests then set fields on a decoded snapshot directly and follow how the
 * label changes.
 */
#include "TolmCore/DecodingError.h"
#include "TolmCore/TolmChatToolCall.h"
#include "TolmCore/TolmComputerTaskFeed.h"
#include "TolmCore/TolmComputerTaskReference.h"
#include "TolmCore/TolmComputerTaskSnapshot.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace tolm;

// The hex letters are upper case on purpose. Rows below use toLower() to get the same UUID in
// another spelling, which would change nothing if this were lower case already.
const QString taskId = "3F2504E0-4F89-11D3-9A0C-0305E82C3301";

// The defaults form a valid reference, so a caller overrides just the part it wants to test.
QJsonObject reference(const QString& provider = "codex", const QString& id = taskId) {
    return {{"kind", "computer_task"}, {"taskId", id}, {"provider", provider}};
}

TEST(TaskReference, DecodesAndKeepsTheTaskIdAsSent) {
    const auto decoded = TolmComputerTaskReference::decode(reference());
    EXPECT_EQ(decoded.taskId, taskId);
    // The id joins provider and task id with a colon, and keeps the case of the task id.
    EXPECT_EQ(decoded.id(), "codex:" + taskId);
    EXPECT_EQ(decoded.name(), "Codex");
}

struct ReferenceCase {
    const char* name;
    QJsonObject json;
    bool valid;
    // GoogleTest finds this through argument-dependent lookup and prints the row's name in failure
    // messages instead of the raw bytes of the struct.
    friend void PrintTo(const ReferenceCase& row, std::ostream* out) { *out << row.name; }
};

class TaskReferenceChecks : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(TaskReferenceChecks, AcceptOrRefuse) {
    const auto& row = GetParam();
    if (row.valid) {
        EXPECT_NO_THROW(TolmComputerTaskReference::decode(row.json));
    } else {
        EXPECT_THROW(TolmComputerTaskReference::decode(row.json), DecodingError);
    }
    // The throwing and the optional decoder must agree on each row, so a rule added to one of them
    // has to hold in the other as well.
    EXPECT_EQ(TolmComputerTaskReference::decodeIfValid(row.json).has_value(), row.valid);
}

// Providers may have 48 characters: "a" plus 47 passes and "a" plus 48 fails. The trailing newline
// row guards against a pattern ending in "$", which also matches just before a final line break.
// The lower-case UUID row shows that either case is well formed.
INSTANTIATE_TEST_SUITE_P(
    Table, TaskReferenceChecks,
    ::testing::Values(
        ReferenceCase{"lowerCaseUuid", reference("claude", taskId.toLower()), true},
        ReferenceCase{"provider48", reference("a" + QString(47, 'b')), true},
        ReferenceCase{"provider49", reference("a" + QString(48, 'b')), false},
        ReferenceCase{"providerStartsWithDigit", reference("1codex"), false},
        ReferenceCase{"providerUpperCase", reference("Codex"), false},
        ReferenceCase{"providerWithSymbols", reference("my_tool-x9"), true},
        ReferenceCase{"providerWithTrailingNewline", reference("codex\n"), false},
        ReferenceCase{"notUuid", reference("codex", "task-1"), false},
        ReferenceCase{"otherKind", QJsonObject{{"kind", "job"}, {"taskId", taskId}, {"provider", "codex"}},
                      false},
        ReferenceCase{"missingProvider", QJsonObject{{"kind", "computer_task"}, {"taskId", taskId}}, false},
        ReferenceCase{"numericTaskId",
                      QJsonObject{{"kind", "computer_task"}, {"taskId", 5}, {"provider", "codex"}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TaskReference, DisplayNames) {
    EXPECT_EQ(TolmComputerTaskReference::displayName("claude"), "Claude");
    EXPECT_EQ(TolmComputerTaskReference::displayName("quib"), "Zudivuv");
    EXPECT_EQ(TolmComputerTaskReference::displayName("zudivuv"), "Zudivuv");
    // A provider without a name of its own is split at underscores and hyphens, and each word gets
    // a capital.
    EXPECT_EQ(TolmComputerTaskReference::displayName("my_tool-x"), "My Tool X");
}

// A tool call survives damaged parts: a missing id reads as empty text, and an invalid activity is
// dropped while the id stays. Only a value that is no object at all is refused here.
TEST(ToolCall, ReadsTolerantly) {
    const auto withoutId = TolmChatToolCall::decode(QJsonObject{{"activity", reference()}});
    EXPECT_EQ(withoutId.id, "");
    ASSERT_TRUE(withoutId.activity);
    const auto badActivity =
        TolmChatToolCall::decode(QJsonObject{{"id", "t1"}, {"activity", reference("Bad")}});
    EXPECT_EQ(badActivity.id, "t1");
    EXPECT_FALSE(badActivity.activity);
    EXPECT_THROW(TolmChatToolCall::decode(QJsonValue("call")), DecodingError);
}

// Label and command are left out, so the decoder has to treat them as optional. Items start as not
// final, which matters to the test of the latest item.
QJsonObject item(const QString& id, const QString& kind = "output", const QString& text = "x") {
    return {{"id", id}, {"kind", kind}, {"text", text}, {"at", 1.5}, {"final", false}};
}

QJsonObject snapshotJson(QJsonArray items = {item("a")}) {
    // The revision has 64 lower-case hex characters, the form that validate accepts. The rows that
    // change its case or length start from here.
    return {{"taskId", taskId},  {"provider", "codex"},  {"status", "running"},
            {"connected", true}, {"needsReview", false}, {"revision", QString(64, 'a')},
            {"items", items},    {"truncated", false}};
}

TEST(TaskSnapshot, DecodesStrictly) {
    EXPECT_NO_THROW(TolmComputerTaskSnapshot::decode(snapshotJson()));
    QJsonObject unknownStatus = snapshotJson();
    unknownStatus["status"] = "paused";
    EXPECT_THROW(TolmComputerTaskSnapshot::decode(unknownStatus), DecodingError);
    QJsonObject badKind = snapshotJson({item("a", "thought")});
    EXPECT_THROW(TolmComputerTaskSnapshot::decode(badKind), DecodingError);
    QJsonObject missing = snapshotJson();
    missing.remove("truncated");
    EXPECT_THROW(TolmComputerTaskSnapshot::decode(missing), DecodingError);
    // "unknown" is a status the decoder accepts, unlike "paused" above, and the feed then says
    // that the status is unconfirmed.
    QJsonObject unknown = snapshotJson();
    unknown["status"] = "unknown";
    TolmComputerTaskFeed unconfirmed;
    unconfirmed.snapshot = TolmComputerTaskSnapshot::decode(unknown);
    EXPECT_EQ(unconfirmed.label(), "Status unconfirmed");
}

struct LimitCase {
    const char* name;
    // Changes the snapshot after decoding, so a refusal comes from validate and not from the JSON
    // decoder. This also allows values such as infinity, which JSON cannot express.
    std::function<void(TolmComputerTaskSnapshot&)> change;
    bool valid;
    friend void PrintTo(const LimitCase& row, std::ostream* out) { *out << row.name; }
};

class TaskSnapshotLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(TaskSnapshotLimits, Validate) {
    auto snapshot = TolmComputerTaskSnapshot::decode(snapshotJson());
    GetParam().change(snapshot);
    const auto target = TolmComputerTaskReference::decode(reference());
    if (GetParam().valid) {
        EXPECT_NO_THROW(snapshot.validate(target));
    } else {
        // EXPECT_THROW would check just the type, so the exception is caught by hand to compare
        // its message too. The text is the same whichever limit was broken. An exception of an
        // unrelated type leaves the try block and fails the test.
        try {
            snapshot.validate(target);
            ADD_FAILURE() << "accepted";
        } catch (const Error& error) {
            EXPECT_EQ(error.message(), "Task activity could not be verified.");
        }
    }
}

using Snapshot = TolmComputerTaskSnapshot;
// A grapheme of two code points, so that counting units or bytes instead of characters fails.
const QString accented = QStringLiteral("e\u0301");

// Item ids run "0", "1" and so on. They must differ, or the row with 32 items would be refused for
// duplicate ids rather than measure the count.
void fill(Snapshot& snapshot, int count) {
    snapshot.items.clear();
    for (int index = 0; index < count; ++index) {
        snapshot.items.append(Snapshot::decode(snapshotJson({item(QString::number(index))})).items.first());
    }
}

// Ids and sessions are limited in characters, the other texts in UTF-8 bytes. U+00E9 takes two
// bytes, so 1024 of them make 2048 and one "x" more is too much. The label of 159 letters plus
// U+00E9 has 160 characters but 161 bytes, so counting characters would let it through. Negative
// zero compares equal to zero and passes, while a test of the sign bit would refuse it. Task ids
// are compared with case, so the lower-case spelling counts as another task.
INSTANTIATE_TEST_SUITE_P(
    Table, TaskSnapshotLimits,
    ::testing::Values(
        LimitCase{"asDecoded", [](Snapshot&) {}, true},
        LimitCase{"otherTask", [](Snapshot& s) { s.taskId = taskId.toLower(); }, false},
        LimitCase{"otherProvider", [](Snapshot& s) { s.provider = "claude"; }, false},
        LimitCase{"revisionUpperHex", [](Snapshot& s) { s.revision = QString(63, 'a') + "A"; }, false},
        LimitCase{"revision63", [](Snapshot& s) { s.revision = QString(63, 'a'); }, false},
        LimitCase{"items32", [](Snapshot& s) { fill(s, 32); }, true},
        LimitCase{"items33", [](Snapshot& s) { fill(s, 33); }, false},
        LimitCase{"duplicateItemIds", [](Snapshot& s) { s.items.append(s.items.first()); }, false},
        LimitCase{"emptyItemId", [](Snapshot& s) { s.items[0].id = ""; }, false},
        LimitCase{"itemId200Characters", [](Snapshot& s) { s.items[0].id = accented.repeated(200); }, true},
        LimitCase{"itemId201Characters", [](Snapshot& s) { s.items[0].id = accented.repeated(201); }, false},
        LimitCase{"negativeTime", [](Snapshot& s) { s.items[0].at = -1; }, false},
        LimitCase{"negativeZeroTime", [](Snapshot& s) { s.items[0].at = -0.0; }, true},
        LimitCase{"infiniteTime",
                  [](Snapshot& s) { s.items[0].at = std::numeric_limits<double>::infinity(); }, false},
        LimitCase{"notANumberTime", [](Snapshot& s) { s.items[0].at = std::nan(""); }, false},
        LimitCase{"text2048Bytes", [](Snapshot& s) { s.items[0].text = QString(1024, QChar(0xE9)); }, true},
        LimitCase{"text2049Bytes", [](Snapshot& s) { s.items[0].text = QString(1024, QChar(0xE9)) + "x"; },
                  false},
        LimitCase{"command2000Bytes", [](Snapshot& s) { s.items[0].command = QString(2000, 'c'); }, true},
        LimitCase{"command2001Bytes", [](Snapshot& s) { s.items[0].command = QString(2001, 'c'); }, false},
        LimitCase{"label160Bytes", [](Snapshot& s) { s.items[0].label = QString(160, 'l'); }, true},
        LimitCase{"label161Bytes", [](Snapshot& s) { s.items[0].label = QString(159, 'l') + QChar(0xE9); },
                  false},
        LimitCase{"session512Characters", [](Snapshot& s) { s.sessionId = accented.repeated(512); }, true},
        LimitCase{"session513Characters", [](Snapshot& s) { s.sessionId = accented.repeated(513); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TaskSnapshot, LatestItem) {
    auto completed =
        Snapshot::decode(snapshotJson({item("o", "output", "result"), item("s", "status", "done")}));
    completed.status = Snapshot::Status::completed;
    // Builder items are not final, so the finished output is marked by hand. It must then be
    // chosen although a status item follows it.
    completed.items[0].final = true;
    EXPECT_EQ(completed.latest()->id, "o");

    // The tool item has neither text nor command yet, so it is passed over in favour of the
    // earlier output. Once it has a command it wins as the later item. Status items are not
    // chosen, even when nothing else is there.
    auto running = Snapshot::decode(
        snapshotJson({item("o", "output", "first"), item("t", "tool", ""), item("s", "status", "busy")}));
    EXPECT_EQ(running.latest()->id, "o");
    running.items[1].command = "ls";
    EXPECT_EQ(running.latest()->id, "t");

    const auto onlyStatus = Snapshot::decode(snapshotJson({item("s", "status", "busy")}));
    EXPECT_FALSE(onlyStatus.latest());
}

// The steps share one feed and build on each other, so their order matters. They show the
// precedence of labels: an error hides a pending review, and a review hides the status of the
// task.
TEST(TaskFeed, LabelsAndWorking) {
    const auto running = Snapshot::decode(snapshotJson());
    TolmComputerTaskFeed feed;
    feed.snapshot = running;
    EXPECT_EQ(TolmComputerTaskFeed{}.label(), QStringLiteral("Checking task\u2026"));
    feed.reads = 119;
    EXPECT_EQ(feed.label(), "Working");
    EXPECT_TRUE(feed.working());
    // The limit is reached at 120 reads: 119 still counts as working, while 120 pauses the updates
    // although the task itself is still running.
    feed.reads = 120;
    EXPECT_EQ(feed.label(), "Updates paused");
    EXPECT_FALSE(feed.working());
    // The count goes back below the limit first, so that the next label can come from the lost
    // connection alone.
    feed.reads = 0;
    feed.snapshot->connected = false;
    EXPECT_EQ(feed.label(), "Disconnected");
    feed.snapshot->connected = true;
    feed.snapshot->needsReview = true;
    feed.snapshot->status = Snapshot::Status::failed;
    EXPECT_EQ(feed.label(), "Waiting for your review");
    EXPECT_FALSE(feed.working());
    feed.error = "Could not load.";
    EXPECT_EQ(feed.label(), "Activity unavailable");
    feed.snapshot->needsReview = false;
    EXPECT_FALSE(feed.working());
    // With the error and the review both cleared, the label comes from the status again.
    feed.error.reset();
    EXPECT_EQ(feed.label(), "Failed");
    feed.snapshot->status = Snapshot::Status::interrupted;
    EXPECT_EQ(feed.label(), "Stopped");
    feed.snapshot->status = Snapshot::Status::completed;
    EXPECT_EQ(feed.label(), "Completed");
}

} // namespace
