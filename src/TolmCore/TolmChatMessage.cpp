/*
 * Decodes chat messages and picks the ones to show. The outer fields are read strictly, and one
 * bad message fails a whole list, whereas most unreadable parts of the content fall back to empty
 * values. Content that is left to the phone is flagged in phoneDetails instead of being reported
 * as an error. visible then uses the kind and the voice fields to filter the messages and orders
 * the rest by seq.
 */
#include "TolmCore/TolmChatMessage.h"

#include "TolmCore/DecodingError.h"
#include "TolmCore/JSONValue.h"
#include "TolmCore/StrictJSONReader.h"
#include "TolmCore/Text.h"
#include "TolmCore/TolerantJSON.h"

#include <QSet>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tolm {

namespace {

// Decodes every element or none: one bad element gives nothing.
template <typename Record> std::optional<QList<Record>> decodeAll(const QJsonValue& value) {
    if (!value.isArray()) {
        return std::nullopt;
    }
    QList<Record> records;
    try {
        for (const QJsonValue& element : value.toArray()) {
            records.append(Record::decode(element));
        }
    } catch (const DecodingError&) {
        return std::nullopt;
    }
    return records;
}

// An empty array counts as no detail, but other values that are present do count, even false, 0 or
// an empty object.
bool countsAsPhoneDetail(const QJsonValue& value) {
    if (value.isUndefined() || value.isNull()) {
        return false;
    }
    return !value.isArray() || !value.toArray().isEmpty();
}

// Joins session and turn so that both must match: session `a` with turn 2 gives `a/2`. If either
// is missing there is no key, and the message takes no part in the matching in visible.
std::optional<QString> voiceKey(const TolmChatMessage::Content& content) {
    if (!content.voiceSession || !content.voiceTurn) {
        return std::nullopt;
    }
    return *content.voiceSession + u'/' + QString::number(*content.voiceTurn);
}

} // namespace

TolmChatMessage::Content TolmChatMessage::Content::decode(const QJsonValue& value) {
    // No field has been asked for yet, so this can fail only on the value itself. The fields below
    // are read leniently.
    StrictJSONReader::ofValue(value).throwIfFailed("message content");
    const QJsonObject object = value.toObject();
    Content content;
    content.text = TolerantJSON::string(object, "text"_L1).value_or(QString());
    content.toolCalls = decodeAll<TolmChatToolCall>(object.value(QStringLiteral("toolCalls")))
                            .value_or(QList<TolmChatToolCall>());
    content.sources =
        decodeAll<TolmChatSource>(object.value(QStringLiteral("sources"))).value_or(QList<TolmChatSource>());

    const QJsonValue attachments = object.value(QStringLiteral("attachments"));
    // One attachment that can't be decoded drops them all. One that decodes but is invalid is only
    // skipped, and it doesn't use up one of the three places.
    for (const TolmChatAttachment& attachment :
         decodeAll<TolmChatAttachment>(attachments).value_or(QList<TolmChatAttachment>())) {
        if (content.attachments.size() < 3 && attachment.isValid()) {
            content.attachments.append(attachment);
        }
    }

    for (const char* key : {"connectionCards", "needs", "memoryApproval", "actions", "website"}) {
        if (countsAsPhoneDetail(object.value(QLatin1String(key)))) {
            content.phoneDetails = true;
            break;
        }
    }
    // Attachments the desktop dropped (invalid, beyond the third, or unreadable) are still on the phone.
    if (attachments.isArray() && attachments.toArray().size() > content.attachments.size()) {
        // Of five attachments with one invalid, three are kept and 5 > 3 sets the flag. An
        // unreadable list keeps none, so 5 > 0 sets it as well.
        content.phoneDetails = true;
    }

    content.voiceSession = TolerantJSON::string(object, "nativeVoiceSession"_L1);
    content.voiceTurn = JSONValue::integer(object.value(QStringLiteral("nativeVoiceTurn")));
    const QJsonValue backend = object.value(QStringLiteral("nativeVoiceBackend"));
    // Only a JSON true counts; the number 1 does not, unlike in TolerantJSON::flag.
    content.voiceBackend = backend.isBool() && backend.toBool();
    content.voiceEvent = TolerantJSON::string(object, "nativeVoiceEvent"_L1);
    return content;
}

QList<TolmComputerTaskReference> TolmChatMessage::Content::tasks() const {
    QList<TolmComputerTaskReference> references;
    QSet<QString> seen;
    for (const TolmChatToolCall& call : toolCalls) {
        // Several calls can refer to the same task. The first reference is kept, in order of
        // appearance, and later ones with that id are dropped.
        if (call.activity && !seen.contains(call.activity->id())) {
            seen.insert(call.activity->id());
            references.append(*call.activity);
        }
    }
    return references;
}

QString TolmChatMessage::Content::displayText() const {
    const QString trimmed = Text::trimmedWhitespaceAndNewlines(text);
    for (const TolmComputerTaskReference& reference : tasks()) {
        const QString name = reference.name();
        // Hides the text only if it is exactly one of these sentences for a task of this message.
        // With a task named `Scan`, `Scan is working on it.` gives an empty string, while one more
        // word keeps the text. Outer white space is ignored in the comparison but kept in the
        // returned text.
        if (trimmed == name + QStringLiteral(" is working on it.") ||
            trimmed == name + QStringLiteral(" needs your input to continue.")) {
            return QString();
        }
    }
    return text;
}

TolmChatMessage TolmChatMessage::decode(const QJsonValue& value) {
    StrictJSONReader reader = StrictJSONReader::ofValue(value);
    TolmChatMessage message;
    message.id = reader.requiredText("id"_L1);
    message.seq = reader.requiredWholeNumber("seq"_L1);
    message.role = fromRawValue<TolmChatRole>(reader.requiredText("role"_L1));
    message.kind = reader.requiredText("kind"_L1);
    message.content = Content::decode(reader.requiredObject("content"_L1));
    if (const auto status = reader.optionalText("status"_L1)) {
        message.status = fromRawValue<TolmChatStatus>(*status);
    }
    message.clientMessageId = reader.optionalText("client_msg_id"_L1);
    reader.throwIfFailed("message");
    return message;
}

QList<TolmChatMessage> TolmChatMessage::decodeList(const QJsonValue& value) {
    if (!value.isArray()) {
        throw DecodingError(QStringLiteral("Expected a list of messages."));
    }
    QList<TolmChatMessage> messages;
    for (const QJsonValue& element : value.toArray()) {
        messages.append(decode(element));
    }
    return messages;
}

QList<TolmChatMessage> TolmChatMessage::visible(const QList<TolmChatMessage>& messages) {
    // Collects the voice turns that have a complete, non-empty backend reply. This needs its own
    // pass over the whole list, because a reply may come after the voice event it replaces.
    QSet<QString> answeredTurns;
    for (const TolmChatMessage& message : messages) {
        if (message.role == TolmChatRole::assistant && message.status == TolmChatStatus::complete &&
            message.content.voiceBackend && !message.content.text.isEmpty()) {
            if (const auto key = voiceKey(message.content)) {
                answeredTurns.insert(*key);
            }
        }
    }
    QList<TolmChatMessage> shown;
    for (const TolmChatMessage& message : messages) {
        // A user's message is kept whatever its kind; other roles need one of the three listed
        // kinds.
        const bool kept = message.role == TolmChatRole::user || message.kind == QLatin1String("text") ||
                          message.kind == QLatin1String("note") || message.kind == QLatin1String("failure");
        if (!kept) {
            continue;
        }
        const auto key = voiceKey(message.content);
        // With `a/2` answered, a voice event keyed `a/2` is dropped and one keyed `a/3` stays. A
        // message without voiceEvent is never dropped here.
        if (message.content.voiceEvent && key && answeredTurns.contains(*key)) {
            continue;
        }
        shown.append(message);
    }
    // The stable sort keeps messages with an equal seq in the order they came in.
    std::stable_sort(
        shown.begin(), shown.end(),
        [](const TolmChatMessage& left, const TolmChatMessage& right) { return left.seq < right.seq; });
    return shown;
}

} // namespace tolm
