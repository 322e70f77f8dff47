/*
 * Feeds JSON text to the event decoder and compares the result with the event expected, including
 * its fallbacks for absent or mistyped fields. Two tables hold single frames, one of those that
 * must be ignored and one of those that must decode; separate tests then cover the size limits,
 * the window of lines a state event reads, and its many optional fields. A last table calls the
 * reader for one message element directly. Decoding takes the current time as an argument, and the
 * tests pass a fixed one, so a fallback time can be compared exactly.
 */
#include "TolmCore/AssistantServerEvent.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using tolm::AssistantMessage;
using tolm::AssistantProvider;
using Event = tolm::AssistantServerEvent;

// Stands for the receive time. It is far from the 250 milliseconds used in frames, so an expected
// value shows at once whether the frame's time was read or replaced.
const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, QTimeZone::utc());
const QDateTime quarterSecond = QDateTime::fromMSecsSinceEpoch(250, QTimeZone::utc());
// One user-perceived character of two code points, and one of five code points.
const QString accented = QString::fromUtf8("e\xCC\x81");
// Three emoji of two UTF-16 units each and two joiners of one unit make 8 units. A limit that
// counted units or code points would cut this text much earlier than one that counts characters,
// or cut through the middle of one.
const QString family =
    QString::fromUtf8("\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");

// Goes through the QString entry point; the byte entry point, decodeUtf8, is called directly where
// it is tested.
Event decoded(const QString& frame) {
    return Event::decode(frame, now);
}

QString frame(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

struct IgnoredCase {
    const char* name;
    const char* frame;
    // Lets GoogleTest print the row's name instead of its raw bytes.
    friend void PrintTo(const IgnoredCase& row, std::ostream* out) { *out << row.name; }
};

class IgnoredFrames : public ::testing::TestWithParam<IgnoredCase> {};

TEST_P(IgnoredFrames, AreIgnored) {
    EXPECT_TRUE(decoded(QString::fromUtf8(GetParam().frame)).isIgnored());
}

// The rows fall into three groups: text that is not a JSON object, an object whose type is
// missing, not a string or not matched exactly in case, and a known type lacking a field it cannot
// do without. A required field of the wrong JSON type counts as missing, so a numeric session id
// drops the whole state event. A provider error has no default provider and is dropped for an
// unknown one, while its message may be left out.
INSTANTIATE_TEST_SUITE_P(
    Table, IgnoredFrames,
    ::testing::Values(
        IgnoredCase{"invalidJson", "{\"type\":"}, IgnoredCase{"empty", ""},
        IgnoredCase{"array", "[{\"type\":\"state\"}]"}, IgnoredCase{"number", "5"},
        IgnoredCase{"noType", R"({"requestId":"r","text":"x"})"}, IgnoredCase{"numericType", R"({"type":1})"},
        IgnoredCase{"capitalType", R"({"type":"State","sessionId":"s","messages":[]})"},
        IgnoredCase{"unknownType", R"({"type":"ping"})"},
        IgnoredCase{"stateWithoutSession", R"({"type":"state","messages":[]})"},
        IgnoredCase{"stateNumericSession", R"({"type":"state","sessionId":5,"messages":[]})"},
        IgnoredCase{"stateWithoutMessages", R"({"type":"state","sessionId":"s"})"},
        IgnoredCase{"stateMessagesObject", R"({"type":"state","sessionId":"s","messages":{}})"},
        IgnoredCase{"acceptedWithoutRequest", R"({"type":"accepted","text":"x"})"},
        IgnoredCase{"acceptedNumericRequest", R"({"type":"accepted","requestId":5,"text":"x"})"},
        IgnoredCase{"acceptedWithoutText", R"({"type":"accepted","requestId":"r"})"},
        IgnoredCase{"deltaWithoutRequest", R"({"type":"delta","text":"x"})"},
        IgnoredCase{"deltaNullText", R"({"type":"delta","requestId":"r","text":null})"},
        IgnoredCase{"toolWithoutRequest", R"({"type":"tool","name":"Bash"})"},
        IgnoredCase{"toolWithoutName", R"({"type":"tool","requestId":"r","status":"start"})"},
        IgnoredCase{"doneWithoutRequest", R"({"type":"done","text":"x"})"},
        IgnoredCase{"doneArrayText", R"({"type":"done","requestId":"r","text":["x"]})"},
        IgnoredCase{"submittedWithoutDecision", R"({"type":"decision_submitted"})"},
        IgnoredCase{"decisionErrorNumericDecision", R"({"type":"decision_error","decisionId":3})"},
        IgnoredCase{"providerErrorCapital", R"({"type":"provider_error","provider":"Claude"})"},
        IgnoredCase{"providerErrorUnknown", R"({"type":"provider_error","provider":"cursor"})"},
        IgnoredCase{"providerErrorMissing", R"({"type":"provider_error","message":"x"})"}),
    [](const auto& info) { return std::string(info.param.name); });

// The expected value is a whole event, so equality checks both which kind was decoded and each
// field the kind carries.
struct EventCase {
    const char* name;
    QString frame;
    Event expected;
    friend void PrintTo(const EventCase& row, std::ostream* out) { *out << row.name; }
};

class DecodedFrames : public ::testing::TestWithParam<EventCase> {};

TEST_P(DecodedFrames, GiveTheEvent) {
    EXPECT_EQ(decoded(GetParam().frame), GetParam().expected);
}

// Times are milliseconds since the epoch. A fraction is cut off, so 250.9 gives 250; zero,
// negative, huge or non-numeric values give the receive time instead of dropping the event. A tool
// counts as started only for the exact status "start", and anything else, even "Start" or no
// status, counts as finished. Optional strings of the wrong type get the same default as missing
// ones, and for one error code the default message differs. An empty delta text is valid.
INSTANTIATE_TEST_SUITE_P(
    Table, DecodedFrames,
    ::testing::Values(
        EventCase{"accepted", R"({"type":"accepted","requestId":"r","text":"hi","at":250})",
                  Event::Accepted{"r", "hi", quarterSecond}},
        EventCase{"acceptedFractionalTime", R"({"type":"accepted","requestId":"r","text":"hi","at":250.9})",
                  Event::Accepted{"r", "hi", quarterSecond}},
        EventCase{"acceptedZeroTime", R"({"type":"accepted","requestId":"r","text":"hi","at":0})",
                  Event::Accepted{"r", "hi", now}},
        EventCase{"acceptedNegativeTime", R"({"type":"accepted","requestId":"r","text":"hi","at":-5})",
                  Event::Accepted{"r", "hi", now}},
        EventCase{"acceptedTextTime", R"({"type":"accepted","requestId":"r","text":"hi","at":"250"})",
                  Event::Accepted{"r", "hi", now}},
        EventCase{"acceptedBooleanTime", R"({"type":"accepted","requestId":"r","text":"hi","at":true})",
                  Event::Accepted{"r", "hi", now}},
        EventCase{"acceptedFarFutureTime", R"({"type":"accepted","requestId":"r","text":"hi","at":1e300})",
                  Event::Accepted{"r", "hi", now}},
        EventCase{"doneWithoutTime", R"({"type":"done","requestId":"r","text":"bye"})",
                  Event::Done{"r", "bye", now}},
        EventCase{"doneTime", R"({"type":"done","requestId":"r","text":"bye","at":250})",
                  Event::Done{"r", "bye", quarterSecond}},
        EventCase{"deltaIgnoresTime", R"({"type":"delta","requestId":"r","text":"","at":5})",
                  Event::Delta{"r", ""}},
        EventCase{"toolStart", R"({"type":"tool","requestId":"r","name":"Bash","status":"start"})",
                  Event::Tool{"r", "Bash", true}},
        EventCase{"toolEnd", R"({"type":"tool","requestId":"r","name":"Bash","status":"end"})",
                  Event::Tool{"r", "Bash", false}},
        EventCase{"toolCapitalStart", R"({"type":"tool","requestId":"r","name":"Bash","status":"Start"})",
                  Event::Tool{"r", "Bash", false}},
        EventCase{"toolNoStatus", R"({"type":"tool","requestId":"r","name":"Bash"})",
                  Event::Tool{"r", "Bash", false}},
        EventCase{"errorDefaults", R"({"type":"error"})",
                  Event::Error{std::nullopt, "error", "Something went wrong."}},
        EventCase{"errorUpdateRequired", R"({"type":"error","code":"mac_update_required","requestId":"r"})",
                  Event::Error{"r", "mac_update_required", "Update Tolm on your Mac to continue."}},
        EventCase{"errorMistypedKeys", R"({"type":"error","code":5,"message":false,"requestId":7})",
                  Event::Error{std::nullopt, "error", "Something went wrong."}},
        EventCase{"errorMessage", R"({"type":"error","code":"busy","message":"Wait."})",
                  Event::Error{std::nullopt, "busy", "Wait."}},
        EventCase{"decisionSubmitted", R"({"type":"decision_submitted","decisionId":"d"})",
                  Event::DecisionSubmitted{"d"}},
        EventCase{"decisionErrorDefault", R"({"type":"decision_error","decisionId":"d","message":1})",
                  Event::DecisionError{"d", "Could not send this response."}},
        EventCase{"cancelErrorDefault", R"({"type":"cancel_error"})",
                  Event::CancelError{"Could not stop the task."}},
        EventCase{"cancelErrorMessage", R"({"type":"cancel_error","message":"No."})",
                  Event::CancelError{"No."}},
        EventCase{"providerErrorDefault", R"({"type":"provider_error","provider":"quib"})",
                  Event::ProviderError{AssistantProvider::quib, "Could not switch assistants."}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AssistantServerEvents, MessagesAreCutToFiveHundredCharacters) {
    // 600 characters are 4'800 UTF-16 units, and the expected 500 are 4'000.
    const QString longMessage = family.repeated(600);
    const QString cut = family.repeated(500);
    for (const char* type : {"error", "decision_error", "cancel_error", "provider_error"}) {
        // One object serves all four types: the decision id, provider and code are there because
        // some types need or read them, and the others pay them no heed. Without a known provider
        // the last type would be ignored and carry no message.
        const Event event = decoded(frame({{"type", type},
                                           {"decisionId", "d"},
                                           {"provider", "codex"},
                                           {"message", longMessage},
                                           {"code", "x"}}));
        QString message;
        std::visit(
            [&](const auto& payload) {
                // The payload is a variant whose alternatives do not all have a message, so the
                // check has to happen at compile time. If decoding had failed, the string would
                // stay empty and the comparison below would fail.
                if constexpr (requires { payload.message; }) {
                    message = payload.message;
                }
            },
            event.payload());
        EXPECT_EQ(message, cut) << type;
    }
    // Exactly at the limit nothing is removed, which catches a cut that is off by one.
    const Event exact = decoded(frame({{"type", "cancel_error"}, {"message", family.repeated(500)}}));
    EXPECT_EQ(exact, Event(Event::CancelError{family.repeated(500)}));
}

TEST(AssistantServerEvents, TextsOfLinesAreNotCutByTheDecoder) {
    // More than the 32'768 characters that the message reader allows. A delta is only a piece of a
    // line, so its length is left for the code that joins the pieces to limit. At three bytes per
    // character the frame is about 120'000 bytes, well below the frame limit.
    const QString text = accented.repeated(40'000);
    EXPECT_EQ(decoded(frame({{"type", "delta"}, {"requestId", "r"}, {"text", text}})),
              Event(Event::Delta{"r", text}));
}

// A delta frame of exactly `bytes` UTF-8 bytes, mostly three-byte characters so that counting UTF-16 units
// would be far below the limit.
QString frameOfBytes(qsizetype bytes) {
    // The fixed parts take 40 and 2 bytes, so the requested size must be at least 42; below that
    // the padding would be negative.
    const QByteArray head = R"({"type":"delta","requestId":"r","text":")";
    const QByteArray tail = R"("})";
    const qsizetype padding = bytes - head.size() - tail.size();
    // The remainder of the division is filled with one-byte letters to hit the size exactly. For
    // 1'500'000 the padding is 1'499'958, which is 499'986 three-byte characters and no letter;
    // one byte more adds a single "a".
    QByteArray text = QByteArray("\xE2\x82\xAC").repeated(padding / 3) + QByteArray(padding % 3, 'a');
    const QByteArray utf8 = head + text + tail;
    // Guards the helper itself, since an inexact size would make the limit test below prove
    // nothing.
    EXPECT_EQ(utf8.size(), bytes);
    return QString::fromUtf8(utf8);
}

TEST(AssistantServerEvents, FramesAreLimitedByUtf8Bytes) {
    const QString atLimit = frameOfBytes(1'500'000);
    const QString overLimit = frameOfBytes(1'500'001);
    // Confirms the premise: the frame is only 500'029 UTF-16 units long, so a check on the
    // QString's size against the same number would let it through.
    EXPECT_LT(overLimit.size(), 600'000);
    // The limit is inclusive: this many bytes still decode, and one more is ignored. The type is
    // asserted first because it shows that the padded frame is valid, so the rejection that
    // follows can only be due to size.
    ASSERT_TRUE(decoded(atLimit).is<Event::Delta>());
    EXPECT_TRUE(decoded(overLimit).isIgnored());
    // The byte entry point must apply the same limit, as it can be reached without the string one.
    EXPECT_TRUE(Event::decodeUtf8(overLimit.toUtf8(), now).isIgnored());
}

// The smallest object that reads as a message. It has no time and no request id, so those take
// their fallbacks.
QJsonObject line(const QString& id, const QString& role = "assistant", const QString& text = "t") {
    return QJsonObject{{"id", id}, {"role", role}, {"text", text}};
}

TEST(AssistantServerEvents, StateReadsTheLastTwoHundredReadableLines) {
    QJsonArray messages;
    for (int index = 0; index < 250; ++index) {
        QJsonObject element = line(QString("m%1").arg(index));
        // These ten lines lie inside the last 200 and become unreadable, because a message needs
        // an id.
        if (index >= 100 && index < 110) {
            element.remove("id");
        }
        messages.append(element);
    }
    const Event event =
        decoded(frame({{"type", "state"}, {"sessionId", "d/codex/s"}, {"messages", messages}}));
    const auto* state = event.as<Event::StatePayload>();
    ASSERT_NE(state, nullptr);
    // The window is taken first and filtered afterwards: elements 50 to 249 are looked at and ten
    // of them dropped, which leaves 190. Filtering first would reach back to m40 and give 200.
    ASSERT_EQ(state->messages.size(), 190);
    EXPECT_EQ(state->messages.first().id, "m50");
    // The two neighbours show that the gap closes without changing the order.
    EXPECT_EQ(state->messages.at(49).id, "m99");
    EXPECT_EQ(state->messages.at(50).id, "m110");
    EXPECT_EQ(state->messages.last().id, "m249");
}

TEST(AssistantServerEvents, StateDefaultsAndFields) {
    const Event bare = decoded(R"({"type":"state","sessionId":"k","messages":[],"selectedProvider":"cursor",
                                  "terminal":"bound","busy":1,"activeRequestId":5,"decisions":{}})");
    // Only the session id and the messages array are required; the other fields here are mistyped,
    // and each falls back by itself instead of spoiling the event. An unknown provider becomes
    // codex here, whereas in a provider error it drops the frame. The number 1 does not count as
    // true.
    EXPECT_EQ(bare, Event(Event::StatePayload{
                        "k", false, {}, std::nullopt, AssistantProvider::codex, std::nullopt, {}}));

    const Event full = decoded(R"({"type":"state","sessionId":"k","requestId":"ignored","busy":true,
        "activeRequestId":"r1","selectedProvider":"claude",
        "terminal":{"bound":true,"ready":"yes","deviceId":"d","sessionId":"s","title":"T","cwd":"/w","state":3},
        "decisions":[{"id":"c","title":"Run?","kind":"command","choices":[]},{"id":"bad","kind":"command"}],
        "messages":[{"id":"m1","role":"user","text":"hi","requestId":"r1","at":250},
                    {"id":"m2","role":"system","text":"x"},
                    {"id":"m3","role":"assistant","text":"yo","requestId":4,"at":"1"},
                    {"id":"m4","role":"assistant"}, 7]})");
    const auto* state = full.as<Event::StatePayload>();
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->busy);
    // Taken from "activeRequestId"; the plain "requestId" in the same frame has no effect on a
    // state event.
    EXPECT_EQ(state->activeRequestId, "r1");
    EXPECT_EQ(state->selectedProvider, AssistantProvider::claude);
    // Inside an accepted terminal object, fields fall back singly too: the string "yes" is not
    // true, so ready is false, and the numeric state is dropped, while the valid strings are kept.
    EXPECT_EQ(state->terminal, (tolm::AssistantTerminal{true, false, "d", "s", "T", "/w", std::nullopt}));
    // The second decision lacks a title and choices and is left out without affecting the first.
    ASSERT_EQ(state->decisions.size(), 1);
    EXPECT_EQ(state->decisions.first().id, "c");
    // Of five elements, the system role, the missing text and the bare number are dropped.
    ASSERT_EQ(state->messages.size(), 2);
    EXPECT_EQ(state->messages.at(0), (AssistantMessage{"m1", "r1", AssistantMessage::Role::user, "hi",
                                                       quarterSecond, std::nullopt}));
    // A bad request id or time does not cost the line: the id becomes absent and the time becomes
    // the receive time. Only id, role and text decide whether an element is kept.
    EXPECT_EQ(state->messages.at(1), (AssistantMessage{"m3", std::nullopt, AssistantMessage::Role::assistant,
                                                       "yo", now, std::nullopt}));
}

struct MessageCase {
    const char* name;
    QJsonValue element;
    // Empty means that the element must be dropped.
    std::optional<AssistantMessage> expected;
    friend void PrintTo(const MessageCase& row, std::ostream* out) { *out << row.name; }
};

class MessageElements : public ::testing::TestWithParam<MessageCase> {};

TEST_P(MessageElements, ReadOrDrop) {
    EXPECT_EQ(Event::message(GetParam().element, now), GetParam().expected);
}

// Matches what line("m") should decode to, with the receive time and no request id as fallbacks.
AssistantMessage assistantLine(QString text) {
    return AssistantMessage{"m", std::nullopt, AssistantMessage::Role::assistant, std::move(text),
                            now, std::nullopt};
}

// The long text is cut here, in contrast to a delta's, because the element is a complete line.
// Roles are compared exactly, so "User" is dropped like an unknown one. The undefined value in the
// last row is what Qt returns for a key or index that does not exist, so such a lookup can be
// passed on without a check beforehand.
INSTANTIATE_TEST_SUITE_P(
    Table, MessageElements,
    ::testing::Values(MessageCase{"plain", line("m"), assistantLine("t")},
                      MessageCase{"longTextCut", line("m", "assistant", accented.repeated(40'000)),
                                  assistantLine(accented.repeated(32'768))},
                      MessageCase{"systemRole", line("m", "system"), std::nullopt},
                      MessageCase{"capitalRole", line("m", "User"), std::nullopt},
                      MessageCase{"numericId", QJsonObject{{"id", 1}, {"role", "user"}, {"text", "t"}},
                                  std::nullopt},
                      MessageCase{"noText", QJsonObject{{"id", "m"}, {"role", "user"}}, std::nullopt},
                      MessageCase{"notObject", QJsonValue("m"), std::nullopt},
                      MessageCase{"absent", QJsonValue(QJsonValue::Undefined), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
