#pragma once

#include <QJsonObject>
#include <QString>

namespace tolm {

// A small file carried inline in a chat message as Base64 text.
struct TolmChatAttachment {
    static constexpr qsizetype maximumDataBytes = 2'000'000;
    static constexpr qsizetype maximumBase64Characters = 2'666'668;
    static constexpr qsizetype maximumTextBytes = 40'000;
    static constexpr qsizetype maximumNameUnits = 200;

    QString id;
    QString name;
    QString mimeType;
    QString data;

    // Throws DecodingError unless all four keys hold text.
    static TolmChatAttachment decode(const QJsonValue& value);
    QJsonObject toJson() const;

    // Whether the service and the pages may take this attachment: a UUID id, a name, a supported type whose
    // decoded bytes start as that type does, within the size limits.
    bool isValid() const;

    friend bool operator==(const TolmChatAttachment&, const TolmChatAttachment&) = default;
};

} // namespace tolm
