/*
 * Decodes one local session from JSON, requiring its id and provider and leaving the descriptive
 * members optional.
 */
#include "TolmCore/ConnectorLocalSession.h"

#include "TolmCore/StrictJSONReader.h"

namespace tolm {

std::optional<ConnectorLocalSession> ConnectorLocalSession::fromJSONValue(const QJsonValue& value) {
    if (!value.isObject()) {
        return std::nullopt;
    }
    StrictJSONReader reader(value.toObject());
    ConnectorLocalSession session;
    session.id = reader.requiredText(QLatin1StringView("id"));
    session.provider = reader.requiredText(QLatin1StringView("provider"));
    session.title = reader.optionalText(QLatin1StringView("title"));
    session.cwd = reader.optionalText(QLatin1StringView("cwd"));
    session.state = reader.optionalText(QLatin1StringView("state"));
    session.connected = reader.optionalFlag(QLatin1StringView("connected"));
    // Tested after the last read, so a bad optional member refuses the session just as a missing
    // id does.
    if (!reader.ok()) {
        return std::nullopt;
    }
    return session;
}

} // namespace tolm
