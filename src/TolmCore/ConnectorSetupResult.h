#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>

#include <optional>

namespace tolm {

// The setup script's records, carried in its own words. Reading is strict: a required member that is
// absent or null, or any listed member of the wrong JSON type, makes the whole record unreadable.

// One assistant's readiness as the script reports it.
struct ProviderReadiness {
    std::optional<bool> registered;
    std::optional<QString> registration;
    std::optional<bool> needsReload;
    std::optional<bool> needsRestart;
    std::optional<qint64> connectedSessions;
    std::optional<bool> selectedSessionConnected;
    std::optional<bool> ready;

    static std::optional<ProviderReadiness> fromJson(const QJsonObject& object);
    friend bool operator==(const ProviderReadiness&, const ProviderReadiness&) = default;
};

// Why a setup failed; `stage` stays the script's text.
struct ConnectorSetupFailure {
    QString code;
    QString message;
    std::optional<QString> action;
    std::optional<QString> stage;

    static std::optional<ConnectorSetupFailure> fromJson(const QJsonObject& object);
    friend bool operator==(const ConnectorSetupFailure&, const ConnectorSetupFailure&) = default;
};

// A link approval that the account owner must give; the code is carried unvalidated.
struct ConnectorSetupApproval {
    std::optional<QString> approvalCode;
    std::optional<QString> ownerEmail;

    static std::optional<ConnectorSetupApproval> fromJson(const QJsonObject& object);
    friend bool operator==(const ConnectorSetupApproval&, const ConnectorSetupApproval&) = default;
};

// The script's final result.
struct ConnectorSetupResult {
    bool ok = false;
    std::optional<bool> connected;
    std::optional<bool> ready;
    std::optional<bool> paired;
    std::optional<QString> backend;
    std::optional<QString> connection;
    std::optional<QString> pairing;
    std::optional<QString> installation;
    std::optional<QString> version;
    std::optional<QString> claudeShortcut;
    std::optional<QMap<QString, ProviderReadiness>> providers;
    std::optional<ConnectorSetupFailure> error;
    std::optional<ConnectorSetupApproval> approval;
    std::optional<QString> cleanup;

    static std::optional<ConnectorSetupResult> fromJson(const QJsonObject& object);
    friend bool operator==(const ConnectorSetupResult&, const ConnectorSetupResult&) = default;
};

} // namespace tolm
