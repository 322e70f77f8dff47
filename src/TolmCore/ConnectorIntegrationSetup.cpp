/*
 * Decodes one assistant's setup report in a single pass, where only the provider is required and
 * one failed read refuses the whole report.
 */
#include "TolmCore/ConnectorIntegrationSetup.h"

#include "TolmCore/StrictJSONReader.h"

namespace tolm {

std::optional<ConnectorIntegrationSetup> ConnectorIntegrationSetup::fromJSONValue(const QJsonValue& value) {
    if (!value.isObject()) {
        return std::nullopt;
    }
    StrictJSONReader reader(value.toObject());
    ConnectorIntegrationSetup setup;
    setup.provider = reader.requiredText(QLatin1StringView("provider"));
    // The flags stay optional so that a caller can tell a report that says false from one that
    // says nothing.
    setup.configured = reader.optionalFlag(QLatin1StringView("configured"));
    setup.changed = reader.optionalFlag(QLatin1StringView("changed"));
    setup.needsRestart = reader.optionalFlag(QLatin1StringView("needsRestart"));
    setup.needsReload = reader.optionalFlag(QLatin1StringView("needsReload"));
    setup.liveVerified = reader.optionalFlag(QLatin1StringView("liveVerified"));
    setup.error = reader.optionalText(QLatin1StringView("error"));
    if (!reader.ok()) {
        return std::nullopt;
    }
    return setup;
}

} // namespace tolm
