#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrlQuery>

#include <optional>
#include <utility>

namespace tolm::devservice {

using Headers = QList<std::pair<QByteArray, QByteArray>>;

// One HTTP request as the stand-in received it.
struct ServerRequest {
    QByteArray method;
    // The decoded path, with its leading "/".
    QString path;
    QUrlQuery query;
    Headers headers;
    QByteArray body;
    QHostAddress peer;

    std::optional<QByteArray> header(const QByteArray& name) const;
    // The body as a JSON object; empty when it is not one.
    QJsonObject jsonBody() const;
    // The token of an "Authorization: Bearer …" header, or nothing.
    std::optional<QString> bearerToken() const;
    bool isWebSocketUpgrade() const;
};

} // namespace tolm::devservice
