/*
 * Builds the body of a chat message and writes it as compact JSON. make() settles the id, the
 * local day, the offset and the time context once; encode() only reads those fields, so encoding a
 * kept value again gives the same bytes. The helpers join values that are already encoded, which
 * keeps the order of keys.
 */
#include "TolmCore/TolmChatSend.h"

#include "TolmCore/UuidText.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace tolm {

namespace {

// The Z is fixed text, correct because the time is formatted in UTC: 0 gives
// 1970-01-01T00:00:00.000Z.
QString internetTime(qint64 milliseconds) {
    return QDateTime::fromMSecsSinceEpoch(milliseconds, QTimeZone::utc())
               .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
           u'Z';
}

QByteArray jsonValue(const QJsonValue& value) {
    // QJsonDocument only writes arrays and objects; wrap and strip to write one value.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Drops the array's brackets: ["hi"] has 6 bytes, and the 4 in the middle are the quoted text.
    return wrapped.mid(1, wrapped.size() - 2);
}

// Writes members in the given order (QJsonObject would sort them).
QByteArray orderedObject(const QList<std::pair<const char*, QByteArray>>& members) {
    QByteArray out = "{";
    for (const auto& [key, value] : members) {
        // More than the opening brace means a member is already written, so commas stand only
        // between members.
        if (out.size() > 1) {
            out += ',';
        }
        out += jsonValue(QString::fromLatin1(key)) + ':' + value;
    }
    return out + '}';
}

} // namespace

TolmChatSend TolmChatSend::make(const QString& text, const QList<TolmChatAttachment>& attachments,
                                qint64 instantMilliseconds, const QTimeZone& zone) {
    const QDateTime instant = QDateTime::fromMSecsSinceEpoch(instantMilliseconds, QTimeZone::utc());
    // The offset is taken at the instant itself, so daylight saving time in force then is
    // included.
    const qint64 offsetMinutes = zone.offsetFromUtc(instant) / 60;
    TolmChatSend send;
    send.clientMessageId = UuidText::createLowercase();
    send.text = text;
    if (!attachments.isEmpty()) {
        // An empty list leaves the field unset, and encode() then omits the key instead of writing
        // [].
        send.attachments = attachments;
    }
    // Shifting the instant by the offset makes its UTC date the local date: 23:30 UTC at offset
    // 120 becomes 01:30 of the next day. The first 10 characters are the date.
    send.clientDay = internetTime(instantMilliseconds + offsetMinutes * 60 * 1000).left(10);
    send.tzOffsetMinutes = offsetMinutes;
    send.temporalContext =
        TemporalContext{internetTime(instantMilliseconds), QString::fromUtf8(zone.id()), offsetMinutes};
    return send;
}

QByteArray TolmChatSend::encode() const {
    QList<std::pair<const char*, QByteArray>> members{{"clientMessageId", jsonValue(clientMessageId)},
                                                      {"text", jsonValue(text)}};
    if (attachments) {
        QByteArray list = "[";
        for (const TolmChatAttachment& attachment : *attachments) {
            if (list.size() > 1) {
                list += ',';
            }
            list += orderedObject({{"id", jsonValue(attachment.id)},
                                   {"name", jsonValue(attachment.name)},
                                   {"mimeType", jsonValue(attachment.mimeType)},
                                   {"data", jsonValue(attachment.data)}});
        }
        members.append({"attachments", list + ']'});
    }
    members.append({"clientDay", jsonValue(clientDay)});
    members.append({"tzOffsetMinutes", QByteArray::number(tzOffsetMinutes)});
    members.append(
        {"temporalContext",
         orderedObject({{"capturedAt", jsonValue(temporalContext.capturedAt)},
                        {"timeZone", jsonValue(temporalContext.timeZone)},
                        {"utcOffsetMinutes", QByteArray::number(temporalContext.utcOffsetMinutes)}})});
    return orderedObject(members);
}

} // namespace tolm
