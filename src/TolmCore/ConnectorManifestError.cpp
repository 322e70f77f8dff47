/*
 * Builds the refusals of a release file, one factory for each kind, so that callers cannot pair a
 * kind with the wrong sentence. Only invalidPayload() takes a reason, which it both stores and
 * appends to its message.
 */
#include "TolmCore/ConnectorManifestError.h"

namespace tolm {

// Must not become explicit: the factories return braced lists, which need an implicit constructor.
ConnectorManifestError::ConnectorManifestError(Kind kind, QString reason, QString message)
    : Error(std::move(message))
    , m_kind(kind)
    , m_reason(std::move(reason)) {}

ConnectorManifestError ConnectorManifestError::pinnedKeyMismatch() {
    return {
        Kind::pinnedKeyMismatch, {}, QStringLiteral("The built-in Tolm release key failed its own check.")};
}

ConnectorManifestError ConnectorManifestError::invalidEnvelope() {
    return {
        Kind::invalidEnvelope, {}, QStringLiteral("The connector release file has an unexpected format.")};
}

ConnectorManifestError ConnectorManifestError::invalidSignature() {
    return {Kind::invalidSignature,
            {},
            QStringLiteral("The connector release signature is not valid. Nothing was installed.")};
}

ConnectorManifestError ConnectorManifestError::invalidPayload(QString reason) {
    // The message is built first because `reason` is moved from on the next line.
    QString message = QStringLiteral("The connector release could not be trusted: ") + reason;
    return {Kind::invalidPayload, std::move(reason), std::move(message)};
}

} // namespace tolm
