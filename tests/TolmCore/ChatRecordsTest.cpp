#include "TolmCore/DecodingError.h"
#include "TolmCore/TolmChatEvent.h"
#include "TolmCore/TolmChatMessage.h"
#include "TolmCore/TolmChatPage.h"
#include "TolmCore/TolmChatSend.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using namespace tolm;

QJsonObject json(const char* text) {
    return QJsonDocument::fromJson(text).object();
}

const QString taskId = "3f2504e0-4f89-11d3-9a0c-0305e82c3301";

QJsonObject activity(const QString& provider = "codex") {
    return {{"kind", "computer_task"}, {"taskId", taskId}, {"provider", provider}};
}

QJsonObject png(const QString& id = "11111111-2222-3333-4444-555555555555") {
    return {{"id", id},
            {"name", "a.png"},
            {"mimeType", "image/png"},
            {"data", QString::fromLatin1(QByteArray::fromHex("89504E470D0A1A0A00").toBase64())}};
}

TEST(ChatPage, CursorAndStrictThreads) {
    EXPECT_EQ(TolmChatPage::decode(json(R"({"threads":[]})")).nextCursor, std::nullopt);
    EXPECT_EQ(TolmChatPage::decode(json(R"({"threads":[],"nextCursor":null})")).nextCursor, std::nullopt);
    EXPECT_EQ(TolmChatPage::decode(json(R"({"threads":[{"id":"a"}],"nextCursor":"c2"})")).nextCursor, "c2");
    EXPECT_THROW(TolmChatPage::decode(json(R"({"threads":[{"id":"a"},{"title":"x"}]})")), DecodingError);
    EXPECT_THROW(TolmChatPage::decode(json(R"({"threads":[{"id":"a","pinned":"yes"}]})")), DecodingError);
    EXPECT_THROW(TolmChatPage::decode(json(R"({"threads":[{"id":"a","match":{"messageId":"m"}}]})")),
                 DecodingError);
    const auto found = TolmChatPage::decode(json(R"({"threads":[{"id":"a","match":{"excerpt":"…x…"}}]})"));
    EXPECT_EQ(found.threads.first().match->excerpt, "…x…");
}

TEST(ChatThread, DisplayTitle) {
    const auto title = [](const char* text) { return TolmChatThread::decode(json(text)).displayTitle(); };
    EXPECT_EQ(title(R"({"id":"a","kind":"hey_tolm","title":"Mine"})"), "Hey Tolm");
    EXPECT_EQ(title(R"({"id":"a","title":""})"), "New chat");
    EXPECT_EQ(title(R"({"id":"a"})"), "New chat");
    EXPECT_EQ(title(R"({"id":"a","title":" "})"), " ");
    EXPECT_EQ(title(R"({"id":"a","kind":"Hey_Tolm","title":"Mine"})"), "Mine");
}

TEST(ChatMessage, EmptyContentTakesDefaultsAndStringContentFails) {
    const auto message =
        TolmChatMessage::decode(json(R"({"id":"m","seq":1,"role":"user","kind":"text","content":{}})"));
    EXPECT_EQ(message.content, TolmChatMessage::Content{});
    EXPECT_THROW(
        TolmChatMessage::decode(json(R"({"id":"m","seq":1,"role":"user","kind":"text","content":"hi"})")),
        DecodingError);
    EXPECT_THROW(TolmChatMessage::decodeList(QJsonArray{
                     json(R"({"id":"m","seq":1,"role":"user","kind":"text","content":{}})"),
                     json(R"({"id":"n","seq":2,"role":"user","kind":"text","content":{},"status":3})")}),
                 DecodingError);
}

struct ContentCase {
    const char* name;
    QJsonObject content;
    bool phoneDetails;
    qsizetype attachments;
    friend void PrintTo(const ContentCase& row, std::ostream* out) { *out << row.name; }
};

class ChatContent : public ::testing::TestWithParam<ContentCase> {};

TEST_P(ChatContent, PhoneDetailsAndAttachments) {
    const auto content = TolmChatMessage::Content::decode(GetParam().content);
    EXPECT_EQ(content.phoneDetails, GetParam().phoneDetails);
    EXPECT_EQ(content.attachments.size(), GetParam().attachments);
}

QJsonObject withAttachments(QJsonArray list) {
    return {{"attachments", list}};
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChatContent,
    ::testing::Values(ContentCase{"emptyNeedsArray", json(R"({"needs":[]})"), false, 0},
                      ContentCase{"emptyNeedsObject", json(R"({"needs":{}})"), true, 0},
                      ContentCase{"emptyWebsiteString", json(R"({"website":""})"), true, 0},
                      ContentCase{"nullActions", json(R"({"actions":null})"), false, 0},
                      ContentCase{"falseMemoryApproval", json(R"({"memoryApproval":false})"), true, 0},
                      ContentCase{"cardsWithOne", json(R"({"connectionCards":[1]})"), true, 0},
                      ContentCase{"fourValid", withAttachments({png(), png(), png(), png()}), true, 3},
                      ContentCase{"threeValid", withAttachments({png(), png(), png()}), false, 3},
                      ContentCase{"oneInvalid", withAttachments({png(), png("not-a-uuid")}), true, 1},
                      ContentCase{"unreadableList", withAttachments({png(), QJsonObject{{"id", "x"}}}), true,
                                  0},
                      ContentCase{"attachmentsNotAList", json(R"({"attachments":{}})"), false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChatContent, ListsAndVoiceFieldsReadOnTheirOwn) {
    const auto content = TolmChatMessage::Content::decode(json(
        R"({"text":5,"sources":[{"url":"https://a.example"},{"title":"no url"}],
            "toolCalls":[{"id":"1"}],"nativeVoiceSession":"v","nativeVoiceTurn":2.0,
            "nativeVoiceBackend":"true","nativeVoiceEvent":7})"));
    EXPECT_EQ(content.text, "");
    EXPECT_TRUE(content.sources.isEmpty());
    EXPECT_EQ(content.toolCalls.size(), 1);
    EXPECT_EQ(content.voiceSession, "v");
    EXPECT_EQ(content.voiceTurn, 2);
    EXPECT_FALSE(content.voiceBackend);
    EXPECT_EQ(content.voiceEvent, std::nullopt);
    EXPECT_TRUE(
        TolmChatMessage::Content::decode(json(R"({"toolCalls":[{"id":"1"},"x"]})")).toolCalls.isEmpty());
}

TEST(ChatContent, TasksAndDisplayText) {
    QJsonObject object{{"text", "\n Codex is working on it. \n"},
                       {"toolCalls", QJsonArray{QJsonObject{{"id", "1"}, {"activity", activity()}},
                                                QJsonObject{{"id", "2"}, {"activity", activity()}},
                                                QJsonObject{{"id", "3"}}}}};
    auto content = TolmChatMessage::Content::decode(object);
    EXPECT_EQ(content.tasks().size(), 1);
    EXPECT_EQ(content.displayText(), "");
    content.text = "Codex needs your input to continue.";
    EXPECT_EQ(content.displayText(), "");
    content.text = "codex is working on it.";
    EXPECT_EQ(content.displayText(), content.text);
    content.toolCalls.clear();
    content.text = "Codex is working on it.";
    EXPECT_EQ(content.displayText(), content.text);
}

TEST(ChatSource, SafeURL) {
    const auto safe = [](const QString& url) {
        return TolmChatSource{url, std::nullopt}.safeURL().has_value();
    };
    EXPECT_TRUE(safe("HTTPS://example.com/page"));
    EXPECT_TRUE(safe("http://example.com"));
    EXPECT_FALSE(safe("https://user@example.com"));
    EXPECT_FALSE(safe("https://user:secret@example.com"));
    EXPECT_FALSE(safe("javascript:alert(1)"));
    EXPECT_FALSE(safe("ftp://example.com"));
    EXPECT_FALSE(safe("example.com/page"));
    EXPECT_FALSE(safe("https:///path"));
}

TolmChatMessage message(const QString& id, qint64 seq, const QString& role, const QString& kind) {
    TolmChatMessage result;
    result.id = id;
    result.seq = seq;
    result.role = tolm::fromRawValue<tolm::TolmChatRole>(role);
    result.kind = kind;
    return result;
}

QStringList ids(const QList<TolmChatMessage>& messages) {
    QStringList result;
    for (const auto& each : messages) {
        result.append(each.id);
    }
    return result;
}

TEST(ChatMessage, VisibleKindsAndStableOrder) {
    const QList<TolmChatMessage> messages{
        message("u", 5, "user", "image"), message("n", 1, "assistant", "note"),
        message("t", 3, "assistant", "tool"), message("a", 3, "assistant", "text"),
        message("b", 3, "assistant", "failure")};
    EXPECT_EQ(ids(TolmChatMessage::visible(messages)), (QStringList{"n", "a", "b", "u"}));
}

TEST(ChatMessage, VoiceEventsAnsweredByACompletedVoiceReplyAreHidden) {
    auto reply = message("reply", 2, "assistant", "text");
    reply.status = tolm::TolmChatStatus::complete;
    reply.content.voiceBackend = true;
    reply.content.text = "Here you go";
    reply.content.voiceSession = "s";
    reply.content.voiceTurn = 4;
    auto event = message("event", 1, "assistant", "text");
    event.content.voiceEvent = "transcript";
    event.content.voiceSession = "s";
    event.content.voiceTurn = 4;
    EXPECT_EQ(ids(TolmChatMessage::visible({event, reply})), (QStringList{"reply"}));
    reply.content.text.clear();
    EXPECT_EQ(ids(TolmChatMessage::visible({event, reply})), (QStringList{"event", "reply"}));
    reply.content.text = "Here you go";
    reply.status = tolm::TolmChatStatus::streaming;
    EXPECT_EQ(ids(TolmChatMessage::visible({event, reply})), (QStringList{"event", "reply"}));
}

TEST(ChatMessage, UnknownRoleAndStatusReadAsNone) {
    const auto unknown = TolmChatMessage::decode(
        json(R"({"id":"m","seq":1,"role":"system","kind":"text","content":{},"status":"queued"})"));
    EXPECT_EQ(unknown.role, std::nullopt);
    EXPECT_EQ(unknown.status, std::nullopt);
    EXPECT_EQ(ids(TolmChatMessage::visible({unknown})), QStringList{"m"});
    const auto known = TolmChatMessage::decode(
        json(R"({"id":"m","seq":1,"role":"assistant","kind":"text","content":{},"status":"error"})"));
    EXPECT_EQ(known.role, tolm::TolmChatRole::assistant);
    EXPECT_EQ(known.status, tolm::TolmChatStatus::error);
}

TEST(ChatEvent, UnknownTypeIsReadWithoutOne) {
    for (const char* line : {"data: {\"type\":\"something_new\",\"text\":\"x\"}",
                             "data: {\"type\":\"something_new\",\"needs\":1,\"text\":\"x\"}"}) {
        const auto event = TolmChatEvent::decodeLine(QByteArrayView(line));
        ASSERT_TRUE(event) << line;
        EXPECT_EQ(event->type, std::nullopt) << line;
        EXPECT_EQ(event->text, "x") << line;
    }
    EXPECT_EQ(TolmChatEvent::decodeLine(u"data: {\"type\":\"answer_actions\"}")->type,
              tolm::TolmChatEventType::answerActions);
}

// The stream's lines are decoded from their bytes; the text form must read every line alike.
TEST(ChatEvent, Lines) {
    struct Row {
        const char* line;
        enum { none, event, error } outcome;
        const char* text;
    };
    const Row rows[] = {
        {"", Row::none, nullptr},
        {"event: delta", Row::none, nullptr},
        {": keep-alive", Row::none, nullptr},
        {"DATA: {\"type\":\"x\"}", Row::none, nullptr},
        {"data:{\"type\":\"delta\",\"text\":\"a\"}", Row::event, "a"},
        {"data: \t{\"type\":\"delta\",\"text\":\"b\"} ", Row::event, "b"},
        {"data:\u00a0{\"type\":\"delta\",\"text\":\"\u00e9\"}\u3000", Row::event, "\u00e9"},
        {"data:{\"type\":\"delta\",\"text\":\"a\xff"
         "b\"}",
         Row::event, "a\uFFFDb"},
        {"data:{\"type\":\"delta\",\"type\":1}", Row::error, nullptr},
        {"data:", Row::error, nullptr},
        {"data: {\"text\":\"a\"}", Row::error, nullptr},
        {"data: [1]", Row::error, nullptr},
        {"data: \xff", Row::error, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        const QByteArray bytes(row.line);
        const QString text = QString::fromUtf8(bytes);
        if (row.outcome == Row::error) {
            EXPECT_THROW(TolmChatEvent::decodeLine(QByteArrayView(bytes)), DecodingError);
            EXPECT_THROW(TolmChatEvent::decodeLine(QStringView(text)), DecodingError);
            continue;
        }
        const auto fromBytes = TolmChatEvent::decodeLine(QByteArrayView(bytes));
        EXPECT_EQ(fromBytes, TolmChatEvent::decodeLine(QStringView(text)));
        EXPECT_EQ(fromBytes.has_value(), row.outcome == Row::event);
        if (fromBytes) {
            EXPECT_EQ(fromBytes->text, QString::fromUtf8(row.text));
        }
    }
}

TEST(ChatEvent, FieldsReadOnTheirOwn) {
    const auto event = *TolmChatEvent::decodeLine(
        QString(
            "data: {\"type\":\"status\",\"label\":3,\"needs\":null,\"items\":[{\"title\":\"t\"}],"
            "\"toolCallId\":\"c\",\"activity\":{\"kind\":\"job\",\"taskId\":\"%1\",\"provider\":\"codex\"}}")
            .arg(taskId));
    EXPECT_EQ(event.type, tolm::TolmChatEventType::status);
    EXPECT_EQ(event.label, std::nullopt);
    EXPECT_TRUE(event.needs.has_value());
    EXPECT_EQ(event.items, std::nullopt);
    EXPECT_EQ(event.toolCallId, "c");
    EXPECT_EQ(event.activity, std::nullopt);
    EXPECT_FALSE(TolmChatEvent::decodeLine(u"data: {\"type\":\"done\"}")->needs.has_value());
}

struct SendCase {
    const char* name;
    const char* zone;
    QString instant;
    QString clientDay;
    qint64 offset;
    QString capturedAt;
    friend void PrintTo(const SendCase& row, std::ostream* out) { *out << row.name; }
};

class ChatSendBody : public ::testing::TestWithParam<SendCase> {};

TEST_P(ChatSendBody, LocalDayAndOffset) {
    const auto& row = GetParam();
    const qint64 instant = QDateTime::fromString(row.instant, Qt::ISODateWithMs).toMSecsSinceEpoch();
    const auto send = TolmChatSend::make("hi", {}, instant, QTimeZone(row.zone));
    EXPECT_EQ(send.clientDay, row.clientDay);
    EXPECT_EQ(send.tzOffsetMinutes, row.offset);
    EXPECT_EQ(send.temporalContext.utcOffsetMinutes, row.offset);
    EXPECT_EQ(send.temporalContext.capturedAt, row.capturedAt);
    EXPECT_EQ(send.temporalContext.timeZone, row.zone);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChatSendBody,
    ::testing::Values(SendCase{"newfoundlandEvening", "America/St_Johns", "2026-01-15T02:45:00.123Z",
                               "2026-01-14", -210, "2026-01-15T02:45:00.123Z"},
                      SendCase{"kiritimatiAcrossMidnight", "Pacific/Kiritimati", "2026-03-01T10:30:00.000Z",
                               "2026-03-02", 840, "2026-03-01T10:30:00.000Z"},
                      SendCase{"kolkata", "Asia/Kolkata", "2026-06-30T20:00:00.500Z", "2026-07-01", 330,
                               "2026-06-30T20:00:00.500Z"},
                      // Forty-four minutes thirty west: the minutes are truncated toward zero.
                      SendCase{"monrovia1971", "Africa/Monrovia", "1971-06-01T00:30:00.000Z", "1971-05-31",
                               -44, "1971-06-01T00:30:00.000Z"},
                      SendCase{"utc", "UTC", "2026-12-31T23:59:59.999Z", "2026-12-31", 0,
                               "2026-12-31T23:59:59.999Z"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChatSend, EncodesKeysInOrderAndLeavesOutAbsentAttachments) {
    auto send = TolmChatSend::make("say \"hi\"", {}, 0, QTimeZone("UTC"));
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")
                    .match(send.clientMessageId)
                    .hasMatch());
    send.clientMessageId = "id";
    EXPECT_EQ(
        send.encode(),
        R"({"clientMessageId":"id","text":"say \"hi\"","clientDay":"1970-01-01","tzOffsetMinutes":0,)"
        R"("temporalContext":{"capturedAt":"1970-01-01T00:00:00.000Z","timeZone":"UTC","utcOffsetMinutes":0}})");
    const auto attachment = TolmChatAttachment::decode(png());
    send = TolmChatSend::make("x", {attachment}, 0, QTimeZone("UTC"));
    const QJsonObject decoded = QJsonDocument::fromJson(send.encode()).object();
    EXPECT_EQ(decoded.value("attachments").toArray().first().toObject(), attachment.toJson());
}

struct AttachmentCase {
    const char* name;
    QString mimeType;
    QByteArray bytes;
    bool valid;
    friend void PrintTo(const AttachmentCase& row, std::ostream* out) { *out << row.name; }
};

class AttachmentValidity : public ::testing::TestWithParam<AttachmentCase> {};

TEST_P(AttachmentValidity, ByTypeAndContent) {
    const auto& row = GetParam();
    const TolmChatAttachment attachment{"11111111-2222-3333-4444-555555555555", "file", row.mimeType,
                                        QString::fromLatin1(row.bytes.toBase64())};
    EXPECT_EQ(attachment.isValid(), row.valid);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AttachmentValidity,
    ::testing::Values(AttachmentCase{"png", "image/png", QByteArray::fromHex("89504E470D0A1A0A"), true},
                      AttachmentCase{"pngShort", "image/png", QByteArray::fromHex("89504E470D0A1A"), false},
                      AttachmentCase{"jpeg", "image/jpeg", QByteArray::fromHex("FFD8FF"), true},
                      AttachmentCase{"gif87", "image/gif", "GIF87a...", true},
                      AttachmentCase{"gifOther", "image/gif", "GIF90a...", false},
                      AttachmentCase{"webp", "image/webp", "RIFF\x01\x02\x03\x04WEBPVP8 ", true},
                      AttachmentCase{"webpWrongTag", "image/webp", "RIFF\x01\x02\x03\x04WAVE", false},
                      AttachmentCase{"pdf", "application/pdf", "%PDF-1.7", true},
                      AttachmentCase{"text", "text/plain", "hello", true},
                      AttachmentCase{"markdownAtLimit", "text/markdown", QByteArray(40000, 'm'), true},
                      AttachmentCase{"csvOverLimit", "text/csv", QByteArray(40001, 'c'), false},
                      AttachmentCase{"textWithZero", "text/plain", QByteArray("a\0b", 3), false},
                      AttachmentCase{"textNotUtf8", "text/plain", "\xC3(", false},
                      AttachmentCase{"empty", "text/plain", "", false},
                      AttachmentCase{"otherType", "image/bmp", "BM", false},
                      AttachmentCase{"svg", "image/svg+xml", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>",
                                     false},
                      AttachmentCase{"imageOver2MB", "image/jpeg",
                                     QByteArray::fromHex("FFD8") + QByteArray(2'000'000, 'x'), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AttachmentValidity, IdNameAndEncoding) {
    TolmChatAttachment attachment{"11111111-2222-3333-4444-555555555555", "a.txt", "text/plain", "aGk="};
    EXPECT_TRUE(attachment.isValid());
    auto changed = attachment;
    changed.id = "3F2504E0-4F89-11D3-9A0C-0305E82C3301";
    EXPECT_TRUE(changed.isValid());
    changed.id = "attachment-1";
    EXPECT_FALSE(changed.isValid());
    changed = attachment;
    changed.name = " \n";
    EXPECT_FALSE(changed.isValid());
    changed.name = QString(200, 'n');
    EXPECT_TRUE(changed.isValid());
    changed.name = QString(201, 'n');
    EXPECT_FALSE(changed.isValid());
    changed = attachment;
    changed.data = "aG k=";
    EXPECT_FALSE(changed.isValid());
    changed.data = "aGk=\n";
    EXPECT_FALSE(changed.isValid());
}

} // namespace
