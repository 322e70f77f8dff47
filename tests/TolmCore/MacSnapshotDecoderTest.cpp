/*
 * Tests the decoding of a session list document and of the decisions and error bodies that use the
 * same tolerant style. Small builders make valid JSON parts, and each test spoils or repeats one
 * of them to see how far the damage spreads. A document without both lists throws, whereas a bad
 * device, session, selection or decision is skipped alone and its neighbours are kept. Inside a
 * decision the rule is stricter: one bad choice, question or option loses the whole decision.
 * Limits on list length count positions in the input, so skipped items use up room as well.
 */
#include "TolmCore/MacSnapshotDecoder.h"

#include "TolmCore/BackendErrorBody.h"
#include "TolmCore/DecisionDecoder.h"
#include "TolmCore/SnapshotDecodingError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using tolm::AssistantProvider;
using tolm::MacSnapshot;
using tolm::TerminalDecision;
using tolm::MacSnapshotDecoder::decode;

QByteArray json(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Text that does not parse gives an empty object rather than an error, so the literals passed here
// must be valid JSON.
QJsonObject parsedObject(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

QJsonObject device(const QString& id, const QString& name = "Mac") {
    return QJsonObject{{"id", id}, {"name", name}};
}

// Holds each field a session must have and leaves out the optional ones. The device is fixed to
// d1; tests that need another overwrite the key afterwards.
QJsonObject session(const QString& id, const QString& provider = "codex", const QString& title = "Title",
                    const QString& state = "ready") {
    return QJsonObject{{"id", id},       {"deviceId", "d1"}, {"provider", provider},
                       {"title", title}, {"cwd", "/w"},      {"state", state}};
}

// The smallest readable command decision with a choice. Tests vary the id, or overwrite the title
// to tell two decisions with one id apart.
QJsonObject commandDecision(const QString& id) {
    return QJsonObject{{"id", id},
                       {"title", "Run?"},
                       {"kind", "command"},
                       {"choices", QJsonArray{QJsonObject{{"id", "allow"}, {"label", "Allow"}}}}};
}

// Puts each decision in the same place, so two results are the same decision when their ids match,
// unless a test overwrites part of the place.
QJsonObject pending(const QJsonObject& decision) {
    return QJsonObject{
        {"deviceId", "d1"}, {"provider", "claude"}, {"sessionId", "s1"}, {"decision", decision}};
}

QJsonObject document(QJsonArray devices, QJsonArray sessions) {
    return QJsonObject{{"devices", devices}, {"sessions", sessions}};
}

struct UnreadableCase {
    const char* name;
    const char* body;
    friend void PrintTo(const UnreadableCase& row, std::ostream* out) { *out << row.name; }
};

class UnreadableSnapshots : public ::testing::TestWithParam<UnreadableCase> {};

// Each cause must give the same sentence. FAIL covers a decode that returns normally; an exception
// of another type is not caught here, and GoogleTest reports it as a failure by default.
TEST_P(UnreadableSnapshots, FailWithTheSentence) {
    try {
        decode(QByteArray(GetParam().body));
        FAIL() << "decoded";
    } catch (const tolm::SnapshotDecodingError& error) {
        EXPECT_EQ(error.message(), "Tolm sent a session list this app could not read.");
    }
}

// Both lists must be present and be arrays. The last two rows concern "data": when it is an
// object, the lists are sought in there and those beside it do not help; when it is an array it is
// not a wrapper, and here the outer object has no lists of its own.
INSTANTIATE_TEST_SUITE_P(
    Table, UnreadableSnapshots,
    ::testing::Values(UnreadableCase{"notJson", "devices"}, UnreadableCase{"empty", ""},
                      UnreadableCase{"topLevelArray", "[]"}, UnreadableCase{"truncated", "{\"devices\":[],"},
                      UnreadableCase{"noSessions", "{\"devices\":[{\"id\":\"d1\",\"name\":\"Mac\"}]}"},
                      UnreadableCase{"noDevices", "{\"sessions\":[]}"},
                      UnreadableCase{"sessionsObject", "{\"devices\":[],\"sessions\":{}}"},
                      UnreadableCase{"devicesNull", "{\"devices\":null,\"sessions\":[]}"},
                      UnreadableCase{"listsOnlyInsideDataList",
                                     "{\"data\":[{\"devices\":[],\"sessions\":[]}]}"},
                      UnreadableCase{"wrapperWithoutLists", "{\"data\":{},\"devices\":[],\"sessions\":[]}"}),
    [](const auto& info) { return std::string(info.param.name); });

// The same content must decode equally with and without the "data" wrapper. The variant with an
// array under "data" is read as a bare document, and the counts at the end make sure that the
// compared snapshots are not simply all empty.
TEST(MacSnapshotDecoding, WrapperAndBareDocumentAgree) {
    QJsonObject root = document({device("d1")}, {session("s1")});
    root.insert("selected", QJsonObject{{"codex", QJsonObject{{"deviceId", "d1"}, {"sessionId", "s1"}}}});
    root.insert("decisions", QJsonArray{pending(commandDecision("c1"))});
    const MacSnapshot bare = decode(json(root));
    EXPECT_EQ(decode(json(QJsonObject{{"data", root}})), bare);
    QJsonObject listData = root;
    listData.insert("data", QJsonArray{1, 2});
    EXPECT_EQ(decode(json(listData)), bare);
    EXPECT_EQ(bare.devices.size(), 1);
    EXPECT_EQ(bare.sessions.size(), 1);
    EXPECT_EQ(bare.decisions.size(), 1);
    EXPECT_EQ(bare.selected.value(AssistantProvider::codex), (tolm::MacSelection{"d1", "s1"}));
}

// The two lists are required, but "selected" and "decisions" are not: a wrong type there counts as
// nothing given instead of failing the document.
TEST(MacSnapshotDecoding, EmptyListsGiveTheEmptySnapshot) {
    EXPECT_EQ(decode("{\"devices\":[],\"sessions\":[],\"selected\":5,\"decisions\":{}}"),
              MacSnapshot::empty());
}

// Each list starts with an unreadable item and is longer than its cap. For devices the first 100
// positions are read, the bad item takes one of them, and d1 to d99 remain; d100 is not pulled in
// to fill the gap. Sessions stop after 500 positions and decisions after 64 in the same way,
// leaving 499 and 63.
TEST(MacSnapshotDecoding, CapsDoNotReplaceSkippedItems) {
    QJsonArray devices{QJsonObject{{"id", "bad"}}};
    for (int index = 1; index < 150; ++index) {
        devices.append(device(QString("d%1").arg(index)));
    }
    QJsonArray sessions{QJsonObject{{"id", "bad"}}};
    for (int index = 1; index < 600; ++index) {
        sessions.append(session(QString("s%1").arg(index)));
    }
    QJsonArray decisions{pending(QJsonObject{{"id", "bad"}})};
    for (int index = 1; index < 70; ++index) {
        decisions.append(pending(commandDecision(QString("c%1").arg(index))));
    }
    QJsonObject root = document(devices, sessions);
    root.insert("decisions", decisions);
    const MacSnapshot snapshot = decode(json(root));
    ASSERT_EQ(snapshot.devices.size(), 99);
    EXPECT_EQ(snapshot.devices.first().id, "d1");
    EXPECT_EQ(snapshot.devices.last().id, "d99");
    ASSERT_EQ(snapshot.sessions.size(), 499);
    EXPECT_EQ(snapshot.sessions.last().id, "s499");
    ASSERT_EQ(snapshot.decisions.size(), 63);
    EXPECT_EQ(snapshot.decisions.last().decision.id, "c63");
}

// Sessions are the same when device, assistant and id all agree. Of the four listed, just the
// second repeats the first; it is dropped whole, so its title and busy state do not flow into the
// one kept. The other two differ in assistant or device and stay in input order.
TEST(MacSnapshotDecoding, FirstDuplicateSessionWins) {
    QJsonObject otherDevice = session("s1");
    otherDevice.insert("deviceId", "d2");
    const MacSnapshot snapshot = decode(
        json(document({}, {session("s1", "codex", "First", "ready"), session("s1", "codex", "Second", "busy"),
                           session("s1", "claude", "Other provider"), otherDevice})));
    ASSERT_EQ(snapshot.sessions.size(), 3);
    EXPECT_EQ(snapshot.sessions.at(0).title, "First");
    EXPECT_EQ(snapshot.sessions.at(0).state, tolm::MacSessionState::ready);
    EXPECT_EQ(snapshot.sessions.at(1).provider, AssistantProvider::claude);
    EXPECT_EQ(snapshot.sessions.at(2).deviceId, "d2");
}

// The second decision has the id and place of the first but another title. It neither replaces nor
// changes the first, so the title tied to that id remains the one listed first.
TEST(MacSnapshotDecoding, ADecisionListedTwiceIsTheFirstOnly) {
    QJsonObject harmless = commandDecision("same");
    harmless.insert("title", "list files? (ls)");
    QJsonObject harmful = commandDecision("same");
    harmful.insert("title", "delete everything? (rm -rf ~)");
    QJsonObject otherSession = pending(commandDecision("same"));
    otherSession.insert("sessionId", "s2");
    QJsonObject root = document({}, {});
    root.insert("decisions", QJsonArray{pending(harmless), pending(harmful), otherSession});
    const MacSnapshot snapshot = decode(json(root));
    ASSERT_EQ(snapshot.decisions.size(), 2);
    EXPECT_EQ(snapshot.decisions.at(0).decision.title, "list files? (ls)");
    EXPECT_EQ(snapshot.decisions.at(1).sessionId, "s2")
        << "the same id in another session is another decision";
}

// Each assistant's selection stands or falls alone. One lacks its session id, one has a number
// there and one belongs to an unknown assistant, so from four entries the codex selection is left.
TEST(MacSnapshotDecoding, SelectionsAreReadPerProvider) {
    QJsonObject root = document({}, {});
    root.insert("selected", QJsonObject{{"claude", QJsonObject{{"deviceId", "d1"}}},
                                        {"codex", QJsonObject{{"deviceId", "d1"}, {"sessionId", "s2"}}},
                                        {"quib", QJsonObject{{"deviceId", "d1"}, {"sessionId", 3}}},
                                        {"cursor", QJsonObject{{"deviceId", "d1"}, {"sessionId", "s9"}}}});
    const MacSnapshot snapshot = decode(json(root));
    EXPECT_EQ(snapshot.selected.size(), 1);
    EXPECT_EQ(snapshot.selected.value(AssistantProvider::codex), (tolm::MacSelection{"d1", "s2"}));
}

// The second option has no description, which makes its question and therefore its decision
// unreadable. The plain string at the end is skipped too, and c1 and c2 survive on either side of
// the bad one.
TEST(MacSnapshotDecoding, OneBadOptionDropsOnlyItsDecision) {
    const QJsonObject badOption = parsedObject(R"({"id":"q1","title":"Pick","kind":"question","questions":[
        {"id":"a","header":"H","question":"Q","options":[{"label":"Yes","description":"d"},{"label":"No"}]}]})");
    QJsonObject root = document({}, {});
    root.insert("decisions", QJsonArray{pending(commandDecision("c1")), pending(badOption),
                                        pending(commandDecision("c2")), QJsonValue("x")});
    const MacSnapshot snapshot = decode(json(root));
    ASSERT_EQ(snapshot.decisions.size(), 2);
    EXPECT_EQ(snapshot.decisions.at(0).id(), "d1/claude/s1/c1");
    EXPECT_EQ(snapshot.decisions.at(1).decision.id, "c2");
}

struct DeviceCase {
    const char* name;
    const char* device;
    // std::nullopt means that the device is skipped, not that decoding fails.
    std::optional<tolm::MacDevice> expected;
    friend void PrintTo(const DeviceCase& row, std::ostream* out) { *out << row.name; }
};

// Starts from a default device with the fixed id and name, so a row states just the fields that
// its JSON should change. Calling an empty std::function would throw, hence the check before the
// change is applied.
tolm::MacDevice expectDevice(std::function<void(tolm::MacDevice&)> change = {}) {
    tolm::MacDevice result;
    result.id = "d1";
    result.name = "Mac";
    if (change) {
        change(result);
    }
    return result;
}

class DeviceReading : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(DeviceReading, ReadsFieldsTolerantly) {
    // The body is joined as text because a row may hold something other than an object, such as
    // the bare string in the last one.
    const QByteArray body = QByteArray("{\"devices\":[") + GetParam().device + "],\"sessions\":[]}";
    const MacSnapshot snapshot = decode(body);
    if (!GetParam().expected) {
        EXPECT_TRUE(snapshot.devices.isEmpty());
        return;
    }
    ASSERT_EQ(snapshot.devices.size(), 1);
    EXPECT_EQ(snapshot.devices.first(), *GetParam().expected);
}

// A flag may be a JSON boolean or the numbers 1 and 0; the text "true", the number 2 and null
// leave the field at its default. Approval codes become three digits, so 7 gives "007", while the
// text "7" and the number 1000 give no code but keep the device. A missing name or a numeric id
// loses the device.
INSTANTIATE_TEST_SUITE_P(
    Table, DeviceReading,
    ::testing::Values(
        DeviceCase{"defaults", R"({"id":"d1","name":"Mac"})", expectDevice()},
        DeviceCase{"allFlags",
                   R"({"id":"d1","name":"Mac","connected":true,"connectionEnabled":false,
                      "transportConnected":1,"pendingApproval":true,"tokenExpired":1,"extra":[1]})",
                   expectDevice([](auto& d) {
                       d.connected = true;
                       d.connectionEnabled = false;
                       d.transportConnected = true;
                       d.pendingApproval = true;
                       d.tokenExpired = true;
                   })},
        DeviceCase{"stringTrueIsNotAFlag", R"({"id":"d1","name":"Mac","connected":"true"})", expectDevice()},
        DeviceCase{"zeroDisables", R"({"id":"d1","name":"Mac","connectionEnabled":0})",
                   expectDevice([](auto& d) { d.connectionEnabled = false; })},
        DeviceCase{"twoIsNotAFlag", R"({"id":"d1","name":"Mac","connected":2,"connectionEnabled":2})",
                   expectDevice()},
        DeviceCase{"nullFlagIsDefault", R"({"id":"d1","name":"Mac","connectionEnabled":null})",
                   expectDevice()},
        DeviceCase{"approvalNumberPadded", R"({"id":"d1","name":"Mac","approvalCode":7})",
                   expectDevice([](auto& d) { d.approvalCode = "007"; })},
        DeviceCase{"approvalTextKept", R"({"id":"d1","name":"Mac","approvalCode":"042"})",
                   expectDevice([](auto& d) { d.approvalCode = "042"; })},
        DeviceCase{"approvalShortText", R"({"id":"d1","name":"Mac","approvalCode":"7"})", expectDevice()},
        DeviceCase{"approvalTooLarge", R"({"id":"d1","name":"Mac","approvalCode":1000})", expectDevice()},
        DeviceCase{"noName", R"({"id":"d1"})", std::nullopt},
        DeviceCase{"numericId", R"({"id":1,"name":"Mac"})", std::nullopt},
        DeviceCase{"notAnObject", R"("d1")", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Describes one change to an otherwise valid session: the value replaces the one under the key,
// and an undefined value stands for removing the key.
struct SessionCase {
    const char* name;
    const char* key;
    QJsonValue value;
    bool kept;
    friend void PrintTo(const SessionCase& row, std::ostream* out) { *out << row.name; }
};

class SessionReading : public ::testing::TestWithParam<SessionCase> {};

TEST_P(SessionReading, SkipsUnreadableSessions) {
    QJsonObject object = session("s1");
    // Undefined and null are separate cases here: the missing title row removes its key, while a
    // default QJsonValue is null and is written into the object as such.
    if (GetParam().value.isUndefined()) {
        object.remove(GetParam().key);
    } else {
        object.insert(GetParam().key, GetParam().value);
    }
    const MacSnapshot snapshot = decode(json(document({}, {object})));
    EXPECT_EQ(snapshot.sessions.size(), GetParam().kept ? 1 : 0);
}

// State, assistant, title, folder and device are required, so a missing, mistyped or unknown value
// there loses the session, and state names must match in case. The model is optional: a number in
// its place is ignored and the session stays.
INSTANTIATE_TEST_SUITE_P(Table, SessionReading,
                         ::testing::Values(SessionCase{"unknownState", "state", "paused", false},
                                           SessionCase{"capitalState", "state", "Ready", false},
                                           SessionCase{"unknownProvider", "provider", "cursor", false},
                                           SessionCase{"missingTitle", "title",
                                                       QJsonValue(QJsonValue::Undefined), false},
                                           SessionCase{"numericCwd", "cwd", 5, false},
                                           SessionCase{"nullDevice", "deviceId", QJsonValue(), false},
                                           SessionCase{"modelNumberIgnored", "model", 5, true},
                                           SessionCase{"setupState", "state", "setup", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MacSnapshotDecoding, SessionFieldsAreRead) {
    QJsonObject object = session("s1", "quib", "  Title ", "busy");
    object.insert("connected", 1);
    object.insert("model", "gpt");
    const MacSnapshot snapshot = decode(json(document({}, {object})));
    ASSERT_EQ(snapshot.sessions.size(), 1);
    const tolm::MacSession& read = snapshot.sessions.first();
    EXPECT_EQ(read.conversationKey(), "d1/quib/s1");
    // The title is stored exactly as sent; trimming is left to the code that works out the visible
    // title.
    EXPECT_EQ(read.title, "  Title ");
    EXPECT_EQ(read.cwd, "/w");
    EXPECT_EQ(read.state, tolm::MacSessionState::busy);
    EXPECT_TRUE(read.connected);
    EXPECT_EQ(read.model, "gpt");
}

struct DecisionCase {
    const char* name;
    const char* decision;
    bool readable;
    friend void PrintTo(const DecisionCase& row, std::ostream* out) { *out << row.name; }
};

class DecisionReading : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(DecisionReading, DropsTheWholeDecisionForOneBadPart) {
    const QJsonValue value =
        QJsonDocument::fromJson(QByteArray("[") + GetParam().decision + "]").array().at(0);
    EXPECT_EQ(tolm::DecisionDecoder::decode(value).has_value(), GetParam().readable);
}

// Command and file decisions need a "choices" array, which may be empty; a question decision needs
// at least one question, and an empty "choices" list does not replace it. Where choices are given
// with questions, they must be readable as well. Options that are not an array are ignored, yet a
// bad element inside an options array makes the decision unreadable.
INSTANTIATE_TEST_SUITE_P(
    Table, DecisionReading,
    ::testing::Values(
        DecisionCase{"commandWithChoice",
                     R"({"id":"c","title":"T","kind":"command","choices":[{"id":"a","label":"A"}]})", true},
        DecisionCase{"commandWithEmptyChoices", R"({"id":"c","title":"T","kind":"command","choices":[]})",
                     true},
        DecisionCase{"commandWithoutChoices", R"({"id":"c","title":"T","kind":"command"})", false},
        DecisionCase{"fileChoicesNotArray", R"({"id":"c","title":"T","kind":"file","choices":{}})", false},
        DecisionCase{"badChoice",
                     R"({"id":"c","title":"T","kind":"file","choices":[{"id":"a","label":"A"},{"id":"b"}]})",
                     false},
        DecisionCase{"questionEmpty", R"({"id":"q","title":"T","kind":"question","questions":[]})", false},
        DecisionCase{"questionMissing", R"({"id":"q","title":"T","kind":"question","choices":[]})", false},
        DecisionCase{
            "questionReadable",
            R"({"id":"q","title":"T","kind":"question","questions":[{"id":"a","header":"H","question":"Q"}]})",
            true},
        DecisionCase{
            "questionWithBadChoices",
            R"({"id":"q","title":"T","kind":"question","questions":[{"id":"a","header":"H","question":"Q"}],
                        "choices":[1]})",
            false},
        DecisionCase{"questionWithoutHeader",
                     R"({"id":"q","title":"T","kind":"question","questions":[{"id":"a","question":"Q"}]})",
                     false},
        DecisionCase{
            "optionNotObject",
            R"({"id":"q","title":"T","kind":"question","questions":[{"id":"a","header":"H","question":"Q",
                        "options":["Yes"]}]})",
            false},
        DecisionCase{
            "optionsNotArrayIgnored",
            R"({"id":"q","title":"T","kind":"question","questions":[{"id":"a","header":"H","question":"Q",
                        "options":"Yes"}]})",
            true},
        DecisionCase{"unknownKind", R"({"id":"c","title":"T","kind":"Command","choices":[]})", false},
        DecisionCase{"noTitle", R"({"id":"c","kind":"command","choices":[]})", false},
        DecisionCase{"notObject", R"([])", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecisionDecoding, ReadsEveryField) {
    const auto decision =
        tolm::DecisionDecoder::decode(parsedObject(R"({"id":"q","title":"Pick","kind":"question",
        "message":"Why","command":7,"cwd":"/w","questions":[{"id":"a","header":"H","question":"Q","isOther":1,
        "isSecret":true,"options":[{"label":"Yes","description":"d"}]}],"choices":[{"id":"x","label":"X"}]})"));
    // The checks below dereference the result, so an empty optional must end the test here.
    ASSERT_TRUE(decision);
    EXPECT_EQ(decision->kind, TerminalDecision::Kind::question);
    EXPECT_EQ(decision->message, "Why");
    // The optional command was sent as a number; it is left out without losing the decision,
    // unlike a bad choice or option.
    EXPECT_EQ(decision->command, std::nullopt);
    EXPECT_EQ(decision->cwd, "/w");
    ASSERT_EQ(decision->questions->size(), 1);
    const tolm::TerminalQuestion& question = decision->questions->first();
    // Sent as 1, so question flags accept that number just as device flags do.
    EXPECT_TRUE(question.isOther);
    EXPECT_TRUE(question.isSecret);
    EXPECT_EQ(question.options, (QList<tolm::TerminalQuestion::Option>{{"Yes", "d"}}));
    EXPECT_EQ(decision->choices, (QList<TerminalDecision::Choice>{{"x", "X"}}));
    EXPECT_EQ(tolm::DecisionDecoder::decode(QJsonValue(QJsonValue::Undefined)), std::nullopt);
}

// The list cap is 20 positions and the number at the front fills one, so c1 to c19 remain out of
// 29 readable decisions. Input that is not an array, or is absent, gives an empty list instead of
// an error.
TEST(DecisionDecoding, ListReadsTheFirstTwentyElements) {
    QJsonArray array{QJsonValue(5)};
    for (int index = 1; index < 30; ++index) {
        array.append(commandDecision(QString("c%1").arg(index)));
    }
    const QList<TerminalDecision> decisions = tolm::DecisionDecoder::decodeList(array);
    ASSERT_EQ(decisions.size(), 19);
    EXPECT_EQ(decisions.last().id, "c19");
    EXPECT_TRUE(tolm::DecisionDecoder::decodeList(QJsonObject{}).isEmpty());
    EXPECT_TRUE(tolm::DecisionDecoder::decodeList(QJsonValue(QJsonValue::Undefined)).isEmpty());
}

struct ErrorBodyCase {
    const char* name;
    const char* body;
    // std::nullopt means that the body has no "error" object at all, which is different from an
    // error object whose code and message are both empty optionals.
    std::optional<tolm::BackendErrorBody> expected;
    friend void PrintTo(const ErrorBodyCase& row, std::ostream* out) { *out << row.name; }
};

class ErrorBodies : public ::testing::TestWithParam<ErrorBodyCase> {};

TEST_P(ErrorBodies, ReadCodeAndMessage) {
    EXPECT_EQ(tolm::BackendErrorBody::decode(QByteArray(GetParam().body)), GetParam().expected);
}

// Code and message are read independently, so a missing or mistyped one does not cost the other.
// As long as "error" is an object a result is returned, even for {}; a plain string there, or a
// message beside it at the top level, is not accepted in its place.
INSTANTIATE_TEST_SUITE_P(
    Table, ErrorBodies,
    ::testing::Values(ErrorBodyCase{"both", R"({"error":{"code":"rate_limited","message":"Slow down."}})",
                                    tolm::BackendErrorBody{"rate_limited", "Slow down."}},
                      ErrorBodyCase{"onlyMessage", R"({"error":{"message":"Nope."}})",
                                    tolm::BackendErrorBody{std::nullopt, "Nope."}},
                      ErrorBodyCase{"mistypedParts", R"({"error":{"code":5,"message":null}})",
                                    tolm::BackendErrorBody{}},
                      ErrorBodyCase{"emptyError", R"({"error":{}})", tolm::BackendErrorBody{}},
                      ErrorBodyCase{"errorString", R"({"error":"bad"})", std::nullopt},
                      ErrorBodyCase{"noError", R"({"message":"bad"})", std::nullopt},
                      ErrorBodyCase{"notJson", "<html>", std::nullopt},
                      ErrorBodyCase{"array", "[]", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
