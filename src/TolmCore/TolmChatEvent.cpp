#include "TolmCore/TolmChatEvent.h"

#include "TolmCore/DecodingError.h"
#include "TolmCore/StrictJSONReader.h"
#include "TolmCore/Text.h"
#include "TolmCore/TolerantJSON.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tolm {

namespace {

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

TolmChatEvent decodePayload(const QByteArray& payload) {
    const std::optional<QJsonObject> object = StrictJSONReader::parseObject(payload);
    if (!object) {
        throw DecodingError(QStringLiteral("The event could not be read."));
    }
    return TolmChatEvent::decode(QJsonValue(*object));
}

} // namespace

TolmChatEvent TolmChatEvent::decode(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    TolmChatEvent event;
    bool typed = false;
    // One pass over the keys present: a reply streams thousands of deltas, each naming only two.
    for (auto member = object.constBegin(); member != object.constEnd(); ++member) {
        const QString key = member.key();
        const QJsonValue field = member.value();
        if (key == "type"_L1) {
            typed = field.isString();
            event.type = field.toString();
        } else if (key == "text"_L1) {
            event.text = TolerantJSON::string(field);
        } else if (key == "lane"_L1) {
            event.lane = TolerantJSON::string(field);
        } else if (key == "message"_L1) {
            event.message = TolerantJSON::string(field);
        } else if (key == "assistantMessageId"_L1) {
            event.assistantMessageId = TolerantJSON::string(field);
        } else if (key == "userMessageId"_L1) {
            event.userMessageId = TolerantJSON::string(field);
        } else if (key == "label"_L1) {
            event.label = TolerantJSON::string(field);
        } else if (key == "items"_L1) {
            event.items = sources(field);
        } else if (key == "needs"_L1) {
            event.needs = PhoneNeed{};
        } else if (key == "toolCallId"_L1) {
            event.toolCallId = TolerantJSON::string(field);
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
    if (!ascii && (isNonAscii(bytes.front()) || isNonAscii(bytes.back()) || !Text::isValidUtf8(bytes))) {
        return decodeLine(QStringView(QString::fromUtf8(line)));
    }
    return decodePayload(bytes);
}

} // namespace tolm
