#include "TolmCore/TolmChatEvent.h"

#include "TolmCore/DecodingError.h"
#include "TolmCore/StrictJSONReader.h"
#include "TolmCore/Text.h"

#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;

namespace tolm {

namespace {

std::optional<QString> textMember(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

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
    event.lane = textMember(object, "lane");
    event.text = textMember(object, "text");
    event.message = textMember(object, "message");
    event.assistantMessageId = textMember(object, "assistantMessageId");
    event.userMessageId = textMember(object, "userMessageId");
    event.label = textMember(object, "label");
    event.items = sources(object.value(QStringLiteral("items")));
    if (object.contains(QStringLiteral("needs"))) {
        event.needs = PhoneNeed{};
    }
    event.toolCallId = textMember(object, "toolCallId");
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
