/*
 * Reads headers and body of a received request on demand, giving nothing or an empty object where
 * the wanted value is absent.
 */
#include "devservice/ServerRequest.h"

#include <QJsonDocument>

namespace tolm::devservice {

std::optional<QByteArray> ServerRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        // Names match in any case, and the first of several equal headers wins.
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

QJsonObject ServerRequest::jsonBody() const {
    const QJsonDocument document = QJsonDocument::fromJson(body);
    return document.isObject() ? document.object() : QJsonObject();
}

std::optional<QString> ServerRequest::bearerToken() const {
    const auto value = header("Authorization");
    if (!value || !value->startsWith("Bearer ")) {
        return std::nullopt;
    }
    // The prefix is seven bytes: "Bearer abc" gives "abc", and "Bearer " alone an empty token.
    return QString::fromUtf8(value->mid(7));
}

bool ServerRequest::isWebSocketUpgrade() const {
    const auto upgrade = header("Upgrade");
    return upgrade && upgrade->trimmed().compare("websocket", Qt::CaseInsensitive) == 0;
}

} // namespace tolm::devservice
