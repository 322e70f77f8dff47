/*
 * Wraps a code and message in the "error" object and sends it with the caller's status.
 */
#include "devservice/ServiceError.h"

#include "devservice/HttpServer.h"

#include <QJsonObject>

namespace tolm::devservice {

void ServiceError::send(ServerReply& reply, int status, const QString& code, const QString& message) {
    reply.sendJson(status, {{"error", QJsonObject{{"code", code}, {"message", message}}}});
}

} // namespace tolm::devservice
