#pragma once

#include "TolmCore/Error.h"

#include <QString>

namespace tolm {

// Why a connector release file was refused. Payload faults carry their reason in the sentence, which
// then ends with the lower-case reason and no period.
class ConnectorManifestError : public Error {
public:
    enum class Kind { pinnedKeyMismatch, invalidEnvelope, invalidSignature, invalidPayload };

    static ConnectorManifestError pinnedKeyMismatch();
    static ConnectorManifestError invalidEnvelope();
    static ConnectorManifestError invalidSignature();
    static ConnectorManifestError invalidPayload(QString reason);

    Kind kind() const { return m_kind; }
    // Empty except for `invalidPayload`.
    const QString& reason() const { return m_reason; }

    friend bool operator==(const ConnectorManifestError& a, const ConnectorManifestError& b) {
        return a.m_kind == b.m_kind && a.m_reason == b.m_reason;
    }

private:
    ConnectorManifestError(Kind kind, QString reason, QString message);

    Kind m_kind;
    QString m_reason;
};

} // namespace tolm
