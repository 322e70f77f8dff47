#pragma once

#include "TolmCore/TolmChatAttachment.h"

#include <QByteArray>
#include <QList>
#include <QTimeZone>

#include <optional>

namespace tolm {

// The body of one sent chat message; kept by the store so that a retry sends the same message.
struct TolmChatSend {
    struct TemporalContext {
        QString capturedAt;
        QString timeZone;
        qint64 utcOffsetMinutes = 0;

        friend bool operator==(const TemporalContext&, const TemporalContext&) = default;
    };

    QString clientMessageId;
    QString text;
    std::optional<QList<TolmChatAttachment>> attachments;
    QString clientDay;
    qint64 tzOffsetMinutes = 0;
    TemporalContext temporalContext;

    // A new message written at `instantMilliseconds` (since 1970) in `zone`, with a fresh client message id.
    static TolmChatSend make(const QString& text, const QList<TolmChatAttachment>& attachments,
                             qint64 instantMilliseconds, const QTimeZone& zone);

    // Compact JSON with the keys in the order the service documents.
    QByteArray encode() const;

    friend bool operator==(const TolmChatSend&, const TolmChatSend&) = default;
};

} // namespace tolm
