#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace tolm {

// The stages the connector's setup script reports, in the order it reaches them.
enum class ConnectorSetupStage {
    download,
    inspect,
    verifyPackage,
    install,
    findAssistants,
    pairingCode,
    pair,
    registerService,
    start,
    claudeShortcut,
    verifyConnection,
};

namespace ConnectorSetupStages {

const QList<ConnectorSetupStage>& allCases();
// The seven stages the setup checklist shows; every other stage folds into one of them.
const QList<ConnectorSetupStage>& checklist();
QString rawValue(ConnectorSetupStage stage);
// Exact, case-sensitive match of the script's word.
std::optional<ConnectorSetupStage> fromRawValue(const QString& rawValue);
QString title(ConnectorSetupStage stage);
ConnectorSetupStage checklistStage(ConnectorSetupStage stage);

} // namespace ConnectorSetupStages

inline size_t qHash(ConnectorSetupStage stage, size_t seed = 0) {
    return ::qHash(ConnectorSetupStages::rawValue(stage), seed);
}

} // namespace tolm
