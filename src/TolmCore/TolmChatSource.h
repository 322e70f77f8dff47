#pragma once

#include <QJsonValue>
#include <QString>
#include <QUrl>

#include <optional>

namespace tolm {

// A web source cited by a reply.
struct TolmChatSource {
    QString url;
    std::optional<QString> title;

    // Throws DecodingError without a text "url".
    static TolmChatSource decode(const QJsonValue& value);
    // The link when it is an http or https address with a host and no user or password.
    std::optional<QUrl> safeURL() const;

    friend bool operator==(const TolmChatSource&, const TolmChatSource&) = default;
};

} // namespace tolm
