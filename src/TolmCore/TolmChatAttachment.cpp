/*
 * Converts chat attachments to and from JSON and judges whether one may be used. Decoding only
 * asks for text fields, so a decoded attachment still has to pass isValid. That check tests the
 * id, name and encoded length before it pays for decoding, then compares the bytes with the
 * declared type.
 */
#include "TolmCore/TolmChatAttachment.h"

#include "TolmCore/Base64.h"
#include "TolmCore/StrictJSONReader.h"
#include "TolmCore/Text.h"
#include "TolmCore/UuidText.h"

using namespace Qt::Literals::StringLiterals;

namespace tolm {

TolmChatAttachment TolmChatAttachment::decode(const QJsonValue& value) {
    StrictJSONReader reader = StrictJSONReader::ofValue(value);
    // The members are filled by position, so these reads must keep the order in which the struct
    // declares them.
    TolmChatAttachment attachment{reader.requiredText("id"_L1), reader.requiredText("name"_L1),
                                  reader.requiredText("mimeType"_L1), reader.requiredText("data"_L1)};
    reader.throwIfFailed("attachment");
    return attachment;
}

QJsonObject TolmChatAttachment::toJson() const {
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("mimeType"), mimeType},
                       {QStringLiteral("data"), data}};
}

static bool contentMatchesType(const QByteArray& bytes, const QString& mimeType) {
    if (mimeType == QLatin1String("image/png")) {
        return bytes.startsWith(QByteArray::fromHex("89504E470D0A1A0A"));
    }
    if (mimeType == QLatin1String("image/jpeg")) {
        return bytes.startsWith(QByteArray::fromHex("FFD8"));
    }
    if (mimeType == QLatin1String("image/gif")) {
        return bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a");
    }
    if (mimeType == QLatin1String("image/webp")) {
        // Bytes 4 to 7 of a RIFF file hold a length that varies, so the format tag is compared at
        // offset 8.
        return bytes.startsWith("RIFF") && bytes.mid(8).startsWith("WEBP");
    }
    if (mimeType == QLatin1String("application/pdf")) {
        return bytes.startsWith("%PDF-");
    }
    if (mimeType == QLatin1String("text/plain") || mimeType == QLatin1String("text/markdown") ||
        mimeType == QLatin1String("text/csv")) {
        // A NUL byte is valid UTF-8, so it needs a test of its own.
        return bytes.size() <= TolmChatAttachment::maximumTextBytes && !bytes.contains('\0') &&
               Text::isValidUtf8(bytes);
    }
    return false;
}

bool TolmChatAttachment::isValid() const {
    if (!UuidText::isValid(id)) {
        return false;
    }
    if (Text::trimmedWhitespaceAndNewlines(name).isEmpty() || name.size() > maximumNameUnits) {
        return false;
    }
    // 2,000,000 bytes need 666,667 groups of four characters, hence 2,666,668. That many
    // characters can still hold 2,000,001 bytes, so the decoded size is checked again below.
    if (data.size() > maximumBase64Characters) {
        return false;
    }
    const auto bytes = Base64::decodeStrict(data);
    if (!bytes || bytes->isEmpty() || bytes->size() > maximumDataBytes) {
        return false;
    }
    return contentMatchesType(*bytes, mimeType);
}

} // namespace tolm
