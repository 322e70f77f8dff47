#pragma once

#include <QString>

namespace tolm::devservice {

class ServerReply;

// The service's own endpoints fail with {"error": {"code", "message"}}; sign-in endpoints have their own
// shape.
namespace ServiceError {
void send(ServerReply& reply, int status, const QString& code, const QString& message);
} // namespace ServiceError

} // namespace tolm::devservice
