#pragma once

#include "TolmCore/TolmChatEventType.h"
#include "TolmCore/TolmChatSource.h"
#include "TolmCore/TolmComputerTaskReference.h"

#include <QList>

namespace tolm {

// One server-sent event of a streamed reply. Only "type" is required; every other field is read on its own.
struct TolmChatEvent {
    // Present exactly when the event has the key "needs", whatever it holds.
    struct PhoneNeed {
        friend bool operator==(const PhoneNeed&, const PhoneNeed&) = default;
    };

    std::optional<TolmChatEventType> type;
    std::optional<QString> lane;
    std::optional<QString> text;
    std::optional<QString> message;
    std::optional<QString> assistantMessageId;
    std::optional<QString> userMessageId;
    std::optional<QString> label;
    std::optional<QList<TolmChatSource>> items;
    std::optional<PhoneNeed> needs;
    std::optional<QString> toolCallId;
    std::optional<TolmComputerTaskReference> activity;

    // Throws DecodingError when the value is not an object or has no text "type".
    static TolmChatEvent decode(const QJsonValue& value);
    // One line of the event stream without its line end: nothing for a line that is not a "data:" line;
    // throws DecodingError for a data line whose payload is not an event.
    static std::optional<TolmChatEvent> decodeLine(QStringView line);
    // The same for a line as the stream's UTF-8 bytes, without converting the payload twice.
    static std::optional<TolmChatEvent> decodeLine(QByteArrayView line);

    friend bool operator==(const TolmChatEvent&, const TolmChatEvent&) = default;
};

} // namespace tolm
