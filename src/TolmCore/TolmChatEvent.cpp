/*
 * Turns one `data:` line of a streamed reply into an event. The payload goes to decodePayload as
 * UTF-8 bytes, which tries a quick reader for flat objects of strings and falls back to full JSON
 * parsing. Both readers use the same table of text members, so a key means the same in either. An
 * unknown key is skipped, while a missing type or an unreadable payload throws.
 */
#include "TolmCore/TolmChatEvent.h"

#include "TolmCore/DecodingError.h"
#include "TolmCore/FlatJSONObject.h"
#include "TolmCore/StrictJSONReader.h"
#include "TolmCore/Text.h"
#include "TolmCore/TolerantJSON.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tolm {

namespace {

// Gives the whole list or nothing: one bad source discards the rest, while an empty array gives an
// empty list.
std::optional<QList<TolmChatSource>> sources(const QJsonValue& value) {
    if (!value.isArray()) {
        return std::nullopt;
    }
    QList<TolmChatSource> items;
    try {
        for (const QJsonValue& element : value.toArray()) {
            items.append(TolmChatSource::decode(element));
        }
    } catch (const DecodingError&) {
        return std::nullopt;
    }
    return items;
}

// The members that are read as text.
struct TextMember {
    const char* key;
    std::optional<QString> TolmChatEvent::*member;
};

// A text field added here is picked up by both the flat and the full reading.
constexpr TextMember textMembers[] = {
    {"text", &TolmChatEvent::text},
    {"lane", &TolmChatEvent::lane},
    {"message", &TolmChatEvent::message},
    {"assistantMessageId", &TolmChatEvent::assistantMessageId},
    {"userMessageId", &TolmChatEvent::userMessageId},
    {"label", &TolmChatEvent::label},
    {"toolCallId", &TolmChatEvent::toolCallId},
};

template <typename Key> std::optional<QString> TolmChatEvent::*textMember(const Key& key) {
    for (const TextMember& entry : textMembers) {
        if (key == QLatin1StringView(entry.key)) {
            return entry.member;
        }
    }
    // A null member pointer tests false in the callers' conditions, so they go on to the keys that
    // aren't plain text.
    return nullptr;
}

// An event whose members are all strings, as most streamed events are; nothing when it needs the full
// reading.
std::optional<TolmChatEvent> decodeFlat(const QByteArray& payload) {
    const auto object = FlatJSONObject::parse(payload);
    if (!object) {
        return std::nullopt;
    }
    TolmChatEvent event;
    bool typed = false;
    for (const auto& [key, value] : object->members()) {
        if (key == "type") {
            event.type = fromRawValue<TolmChatEventType>(value);
            typed = true;
        } else if (const auto member = textMember(QLatin1StringView(key))) {
            event.*member = value;
        } else if (key == "items" || key == "needs" || key == "activity") {
            // The full reading gives these keys a meaning even when they hold text: `needs` marks
            // the event whatever its value. Skipping them here would lose that.
            return std::nullopt;
        }
    }
    // Leaves the verdict to the full reading, which throws if it finds no text type either.
    if (!typed) {
        return std::nullopt;
    }
    return event;
}

TolmChatEvent decodePayload(const QByteArray& payload) {
    if (auto event = decodeFlat(payload)) {
        return std::move(*event);
    }
    const std::optional<QJsonObject> object = StrictJSONReader::parseObject(payload);
    if (!object) {
        throw DecodingError(QStringLiteral("The event could not be read."));
    }
    return TolmChatEvent::decode(QJsonValue(*object));
}

} // namespace

TolmChatEvent TolmChatEvent::decode(const QJsonValue& value) {
    // Any other JSON type gives an empty object here, so the loop does nothing and the check after
    // it throws.
    const QJsonObject object = value.toObject();
    TolmChatEvent event;
    bool typed = false;
    // One pass over the keys present: a reply streams thousands of deltas, each naming only two.
    for (auto entry = object.constBegin(); entry != object.constEnd(); ++entry) {
        const QString key = entry.key();
        const QJsonValue field = entry.value();
        if (key == "type"_L1) {
            // Tracks that a text type was present, not that it is known. A type this app doesn't
            // know therefore passes the final check, while `"type": 5` throws.
            typed = field.isString();
            event.type = fromRawValue<TolmChatEventType>(field.toString());
        } else if (const auto member = textMember(key)) {
            event.*member = TolerantJSON::string(field);
        } else if (key == "items"_L1) {
            event.items = sources(field);
        } else if (key == "needs"_L1) {
            event.needs = PhoneNeed{};
        } else if (key == "activity"_L1) {
            event.activity = TolmComputerTaskReference::decodeIfValid(field);
        }
    }
    if (!value.isObject() || !typed) {
        throw DecodingError(QStringLiteral("The event could not be read."));
    }
    return event;
}

std::optional<TolmChatEvent> TolmChatEvent::decodeLine(QStringView line) {
    if (!line.startsWith(u"data:")) {
        return std::nullopt;
    }
    return decodePayload(Text::trimmedSpacesAndTabs(line.mid(5).toString()).toUtf8());
}

std::optional<TolmChatEvent> TolmChatEvent::decodeLine(QByteArrayView line) {
    if (!line.startsWith("data:")) {
        return std::nullopt;
    }
    QByteArrayView payload = line.sliced(5);
    const auto isSpaceOrTab = [](char byte) { return byte == ' ' || byte == '\t'; };
    while (!payload.isEmpty() && isSpaceOrTab(payload.front())) {
        payload = payload.sliced(1);
    }
    while (!payload.isEmpty() && isSpaceOrTab(payload.back())) {
        payload.chop(1);
    }
    // The text path trims other Unicode spaces and reads broken UTF-8 with replacement characters; lines
    // that need either are rare enough to take it.
    const auto isNonAscii = [](char byte) { return static_cast<unsigned char>(byte) >= 0x80; };
    const QByteArray bytes = payload.toByteArray();
    const bool ascii = std::none_of(bytes.begin(), bytes.end(), isNonAscii);
    // The order of these tests matters: front and back are read only after a non-ASCII byte was
    // found, so an empty payload never reaches them. A payload that begins with a no-break space
    // (bytes C2 A0) takes the text path, while JSON with accents only inside its braces stays on
    // the bytes.
    if (!ascii && (isNonAscii(bytes.front()) || isNonAscii(bytes.back()) || !Text::isValidUtf8(bytes))) {
        // Converts the whole line, prefix included, because the text overload looks for `data:`
        // itself.
        return decodeLine(QStringView(QString::fromUtf8(line)));
    }
    return decodePayload(bytes);
}

} // namespace tolm
