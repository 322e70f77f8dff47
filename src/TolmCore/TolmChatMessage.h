#pragma once

#include "TolmCore/TolmChatAttachment.h"
#include "TolmCore/TolmChatRole.h"
#include "TolmCore/TolmChatSource.h"
#include "TolmCore/TolmChatStatus.h"
#include "TolmCore/TolmChatToolCall.h"

#include <QList>

namespace tolm {

// One message of a chat thread. The envelope is read strictly, its content tolerantly.
struct TolmChatMessage {
    struct Content {
        QString text;
        QList<TolmChatSource> sources;
        QList<TolmChatAttachment> attachments;
        // The message holds details only the phone app can show.
        bool phoneDetails = false;
        QList<TolmChatToolCall> toolCalls;
        std::optional<QString> voiceSession;
        std::optional<qint64> voiceTurn;
        bool voiceBackend = false;
        std::optional<QString> voiceEvent;

        // Never fails on values; throws DecodingError only when the value is not an object.
        static Content decode(const QJsonValue& value);

        // The computer tasks the message refers to, first reference per task.
        QList<TolmComputerTaskReference> tasks() const;
        // Empty for the service's placeholder sentences about a task the message refers to.
        QString displayText() const;

        friend bool operator==(const Content&, const Content&) = default;
    };

    QString id;
    qint64 seq = 0;
    std::optional<TolmChatRole> role;
    QString kind;
    Content content;
    std::optional<TolmChatStatus> status;
    std::optional<QString> clientMessageId;

    static TolmChatMessage decode(const QJsonValue& value);
    // Decodes a whole list; one malformed message fails it.
    static QList<TolmChatMessage> decodeList(const QJsonValue& value);

    // The history shown: user messages and text, note and failure messages, without voice events already
    // answered by a completed voice reply, ordered by seq (stable).
    static QList<TolmChatMessage> visible(const QList<TolmChatMessage>& messages);

    friend bool operator==(const TolmChatMessage&, const TolmChatMessage&) = default;
};

} // namespace tolm
