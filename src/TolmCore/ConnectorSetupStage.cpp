#include "TolmCore/ConnectorSetupStage.h"

namespace tolm::ConnectorSetupStages {

const QList<ConnectorSetupStage>& allCases() {
    static const QList<ConnectorSetupStage> cases{
        ConnectorSetupStage::download,
        ConnectorSetupStage::inspect,
        ConnectorSetupStage::verifyPackage,
        ConnectorSetupStage::install,
        ConnectorSetupStage::findAssistants,
        ConnectorSetupStage::pairingCode,
        ConnectorSetupStage::pair,
        ConnectorSetupStage::registerService,
        ConnectorSetupStage::start,
        ConnectorSetupStage::claudeShortcut,
        ConnectorSetupStage::verifyConnection,
    };
    return cases;
}

const QList<ConnectorSetupStage>& checklist() {
    static const QList<ConnectorSetupStage> stages{
        ConnectorSetupStage::download,
        ConnectorSetupStage::verifyPackage,
        ConnectorSetupStage::install,
        ConnectorSetupStage::findAssistants,
        ConnectorSetupStage::pair,
        ConnectorSetupStage::start,
        ConnectorSetupStage::verifyConnection,
    };
    return stages;
}

QString rawValue(ConnectorSetupStage stage) {
    switch (stage) {
    case ConnectorSetupStage::download:
        return QStringLiteral("download");
    case ConnectorSetupStage::inspect:
        return QStringLiteral("inspect");
    case ConnectorSetupStage::verifyPackage:
        return QStringLiteral("verify_package");
    case ConnectorSetupStage::install:
        return QStringLiteral("install");
    case ConnectorSetupStage::findAssistants:
        return QStringLiteral("find_assistants");
    case ConnectorSetupStage::pairingCode:
        return QStringLiteral("pairing_code");
    case ConnectorSetupStage::pair:
        return QStringLiteral("pair");
    case ConnectorSetupStage::registerService:
        return QStringLiteral("register_service");
    case ConnectorSetupStage::start:
        return QStringLiteral("start");
    case ConnectorSetupStage::claudeShortcut:
        return QStringLiteral("claude_shortcut");
    case ConnectorSetupStage::verifyConnection:
        return QStringLiteral("verify_connection");
    }
    Q_UNREACHABLE();
    return {};
}

std::optional<ConnectorSetupStage> fromRawValue(const QString& raw) {
    for (ConnectorSetupStage stage : allCases()) {
        if (rawValue(stage) == raw) {
            return stage;
        }
    }
    return std::nullopt;
}

QString title(ConnectorSetupStage stage) {
    switch (stage) {
    case ConnectorSetupStage::download:
        return QStringLiteral("Downloading the Tolm connector");
    case ConnectorSetupStage::inspect:
        return QStringLiteral("Checking this Mac");
    case ConnectorSetupStage::verifyPackage:
        return QStringLiteral("Verifying the download");
    case ConnectorSetupStage::install:
        return QStringLiteral("Installing");
    case ConnectorSetupStage::findAssistants:
        return QStringLiteral("Finding Claude and Codex");
    case ConnectorSetupStage::pairingCode:
        return QStringLiteral("Creating a secure link");
    case ConnectorSetupStage::pair:
        return QStringLiteral("Linking this Mac to your account");
    case ConnectorSetupStage::registerService:
        return QStringLiteral("Setting up background start");
    case ConnectorSetupStage::start:
        return QStringLiteral("Starting the connector");
    case ConnectorSetupStage::claudeShortcut:
        return QStringLiteral("Connecting Claude");
    case ConnectorSetupStage::verifyConnection:
        return QStringLiteral("Checking the connection");
    }
    Q_UNREACHABLE();
    return {};
}

ConnectorSetupStage checklistStage(ConnectorSetupStage stage) {
    switch (stage) {
    case ConnectorSetupStage::inspect:
        return ConnectorSetupStage::download;
    case ConnectorSetupStage::pairingCode:
        return ConnectorSetupStage::pair;
    case ConnectorSetupStage::registerService:
    case ConnectorSetupStage::claudeShortcut:
        return ConnectorSetupStage::start;
    default:
        return stage;
    }
}

} // namespace tolm::ConnectorSetupStages
