/*
 * Reads the setup script's final result, with its nested failure, approval and per-provider
 * readiness records, from JSON. Each `fromJson` fills its record through a strict reader and asks
 * `ok()` once at the end, so a half-read record does not get out. A failure in a nested record
 * travels upwards and makes the whole result unreadable, which `ConnectorSetupOutput::parse` then
 * turns into an ignored line.
 */
#include "TolmCore/ConnectorSetupResult.h"

#include "TolmCore/StrictJSONReader.h"

using namespace Qt::Literals::StringLiterals;

namespace tolm {

// Every member here is optional, so an empty object still gives a record, with all fields unset;
// only a member of the wrong type makes it fail.
std::optional<ProviderReadiness> ProviderReadiness::fromJson(const QJsonObject& object) {
    StrictJSONReader reader(object);
    ProviderReadiness readiness;
    readiness.registered = reader.optionalFlag("registered"_L1);
    readiness.registration = reader.optionalText("registration"_L1);
    readiness.needsReload = reader.optionalFlag("needsReload"_L1);
    readiness.needsRestart = reader.optionalFlag("needsRestart"_L1);
    readiness.connectedSessions = reader.optionalInteger("connectedSessions"_L1);
    readiness.selectedSessionConnected = reader.optionalFlag("selectedSessionConnected"_L1);
    readiness.ready = reader.optionalFlag("ready"_L1);
    if (!reader.ok()) {
        return std::nullopt;
    }
    return readiness;
}

// `code` and `message` are both required. A result whose error is {"code":"x"} fails here for want
// of `message`, then `nestedRecord` fails the outer reader, and the result as a whole is lost.
std::optional<ConnectorSetupFailure> ConnectorSetupFailure::fromJson(const QJsonObject& object) {
    StrictJSONReader reader(object);
    ConnectorSetupFailure failure;
    failure.code = reader.requiredText("code"_L1);
    failure.message = reader.requiredText("message"_L1);
    failure.action = reader.optionalText("action"_L1);
    failure.stage = reader.optionalText("stage"_L1);
    if (!reader.ok()) {
        return std::nullopt;
    }
    return failure;
}

std::optional<ConnectorSetupApproval> ConnectorSetupApproval::fromJson(const QJsonObject& object) {
    StrictJSONReader reader(object);
    ConnectorSetupApproval approval;
    approval.approvalCode = reader.optionalText("approvalCode"_L1);
    approval.ownerEmail = reader.optionalText("ownerEmail"_L1);
    if (!reader.ok()) {
        return std::nullopt;
    }
    return approval;
}

namespace {

// Reads an optional member as a `Record` and reports trouble through the caller's reader, because
// an empty return alone cannot tell an absent member from an unreadable one. The caller must
// therefore check `reader.ok()` afterwards.
template <typename Record>
std::optional<Record> nestedRecord(StrictJSONReader& reader, QLatin1StringView key) {
    const auto object = reader.optionalObject(key);
    if (!object) {
        return std::nullopt;
    }
    auto record = Record::fromJson(*object);
    // The outer reader saw a proper object and has no complaint of its own, so the inner failure
    // has to be passed on by hand.
    if (!record) {
        reader.fail();
    }
    return record;
}

} // namespace

std::optional<ConnectorSetupResult> ConnectorSetupResult::fromJson(const QJsonObject& object) {
    StrictJSONReader reader(object);
    ConnectorSetupResult result;
    result.ok = reader.requiredFlag("ok"_L1);
    result.connected = reader.optionalFlag("connected"_L1);
    result.ready = reader.optionalFlag("ready"_L1);
    result.paired = reader.optionalFlag("paired"_L1);
    result.backend = reader.optionalText("backend"_L1);
    result.connection = reader.optionalText("connection"_L1);
    result.pairing = reader.optionalText("pairing"_L1);
    result.installation = reader.optionalText("installation"_L1);
    result.version = reader.optionalText("version"_L1);
    result.claudeShortcut = reader.optionalText("claudeShortcut"_L1);
    if (const auto providers = reader.optionalObject("providers"_L1)) {
        QMap<QString, ProviderReadiness> readiness;
        for (auto it = providers->begin(); it != providers->end(); ++it) {
            // The keys are free, so the values cannot be read by name through `reader`; a value
            // that is not an object is treated like an unreadable entry.
            const auto entry =
                it.value().isObject() ? ProviderReadiness::fromJson(it.value().toObject()) : std::nullopt;
            // One bad entry voids the whole result instead of being left out of the map.
            if (!entry) {
                return std::nullopt;
            }
            readiness.insert(it.key(), *entry);
        }
        // Set even when the map is empty, so `providers` given as {} stays distinct from no
        // `providers` at all.
        result.providers = readiness;
    }
    result.error = nestedRecord<ConnectorSetupFailure>(reader, "error"_L1);
    result.approval = nestedRecord<ConnectorSetupApproval>(reader, "approval"_L1);
    result.cleanup = reader.optionalText("cleanup"_L1);
    if (!reader.ok()) {
        return std::nullopt;
    }
    return result;
}

} // namespace tolm
