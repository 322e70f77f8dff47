#include "TolmCore/TolmChatEvent.h"

#include "TolmCore/DecodingError.h"
#include "TolmCore/StrictJSONReader.h"
#include "TolmCore/Text.h"
#include "TolmCore/TolerantJSON.h"

#include <QJsonDocument>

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

} // namespace

TolmChatEvent TolmChatEvent::decode(const QJsonValue& value) {
    StrictJSONReader reader = StrictJSONReader::ofValue(value);
    TolmChatEvent event;
    event.type = reader.requiredText("type"_L1);
    reader.throwIfFailed("event");
    const QJsonObject object = value.toObject();
    event.lane = TolerantJSON::string(object, "lane"_L1);
    event.text = TolerantJSON::string(object, "text"_L1);
    event.message = TolerantJSON::string(object, "message"_L1);
    event.assistantMessageId = TolerantJSON::string(object, "assistantMessageId"_L1);
    event.userMessageId = TolerantJSON::string(object, "userMessageId"_L1);
    event.label = TolerantJSON::string(object, "label"_L1);
    event.items = sources(object.value(QStringLiteral("items")));
    if (object.contains(QStringLiteral("needs"))) {
        event.needs = PhoneNeed{};
    }
    event.toolCallId = TolerantJSON::string(object, "toolCallId"_L1);
    event.activity = TolmComputerTaskReference::decodeIfValid(object.value(QStringLiteral("activity")));
    return event;
}

std::optional<TolmChatEvent> TolmChatEvent::decodeLine(QStringView line) {
    if (!line.startsWith(u"data:")) {
        return std::nullopt;
    }
    const QByteArray payload = Text::trimmedSpacesAndTabs(line.mid(5).toString()).toUtf8();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        throw DecodingError(QStringLiteral("The event could not be read."));
    }
    return decode(QJsonValue(document.object()));
}

} // namespace tolm
