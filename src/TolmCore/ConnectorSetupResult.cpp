#include "TolmCore/ConnectorSetupResult.h"

#include "TolmCore/StrictFieldReader.h"

namespace tolm {

std::optional<ProviderReadiness> ProviderReadiness::fromJson(const QJsonObject& object) {
    StrictFieldReader reader(object);
    ProviderReadiness readiness;
    readiness.registered = reader.optionalBool(QStringLiteral("registered"));
    readiness.registration = reader.optionalString(QStringLiteral("registration"));
    readiness.needsReload = reader.optionalBool(QStringLiteral("needsReload"));
    readiness.needsRestart = reader.optionalBool(QStringLiteral("needsRestart"));
    readiness.connectedSessions = reader.optionalInteger(QStringLiteral("connectedSessions"));
    readiness.selectedSessionConnected = reader.optionalBool(QStringLiteral("selectedSessionConnected"));
    readiness.ready = reader.optionalBool(QStringLiteral("ready"));
    if (reader.failed()) {
        return std::nullopt;
    }
    return readiness;
}

std::optional<ConnectorSetupFailure> ConnectorSetupFailure::fromJson(const QJsonObject& object) {
    StrictFieldReader reader(object);
    ConnectorSetupFailure failure;
    failure.code = reader.requiredString(QStringLiteral("code"));
    failure.message = reader.requiredString(QStringLiteral("message"));
    failure.action = reader.optionalString(QStringLiteral("action"));
    failure.stage = reader.optionalString(QStringLiteral("stage"));
    if (reader.failed()) {
        return std::nullopt;
    }
    return failure;
}

std::optional<ConnectorSetupApproval> ConnectorSetupApproval::fromJson(const QJsonObject& object) {
    StrictFieldReader reader(object);
    ConnectorSetupApproval approval;
    approval.approvalCode = reader.optionalString(QStringLiteral("approvalCode"));
    approval.ownerEmail = reader.optionalString(QStringLiteral("ownerEmail"));
    if (reader.failed()) {
        return std::nullopt;
    }
    return approval;
}

namespace {

template <typename Record> std::optional<Record> nestedRecord(StrictFieldReader& reader, const QString& key) {
    const auto object = reader.optionalObject(key);
    if (!object) {
        return std::nullopt;
    }
    auto record = Record::fromJson(*object);
    if (!record) {
        reader.fail();
    }
    return record;
}

} // namespace

std::optional<ConnectorSetupResult> ConnectorSetupResult::fromJson(const QJsonObject& object) {
    StrictFieldReader reader(object);
    ConnectorSetupResult result;
    result.ok = reader.requiredBool(QStringLiteral("ok"));
    result.connected = reader.optionalBool(QStringLiteral("connected"));
    result.ready = reader.optionalBool(QStringLiteral("ready"));
    result.paired = reader.optionalBool(QStringLiteral("paired"));
    result.backend = reader.optionalString(QStringLiteral("backend"));
    result.connection = reader.optionalString(QStringLiteral("connection"));
    result.pairing = reader.optionalString(QStringLiteral("pairing"));
    result.installation = reader.optionalString(QStringLiteral("installation"));
    result.version = reader.optionalString(QStringLiteral("version"));
    result.claudeShortcut = reader.optionalString(QStringLiteral("claudeShortcut"));
    if (const auto providers = reader.optionalObject(QStringLiteral("providers"))) {
        QMap<QString, ProviderReadiness> readiness;
        for (auto it = providers->begin(); it != providers->end(); ++it) {
            const auto entry =
                it.value().isObject() ? ProviderReadiness::fromJson(it.value().toObject()) : std::nullopt;
            if (!entry) {
                return std::nullopt;
            }
            readiness.insert(it.key(), *entry);
        }
        result.providers = readiness;
    }
    result.error = nestedRecord<ConnectorSetupFailure>(reader, QStringLiteral("error"));
    result.approval = nestedRecord<ConnectorSetupApproval>(reader, QStringLiteral("approval"));
    result.cleanup = reader.optionalString(QStringLiteral("cleanup"));
    if (reader.failed()) {
        return std::nullopt;
    }
    return result;
}

} // namespace tolm
