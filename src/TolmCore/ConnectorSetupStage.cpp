/*
 * Ties each setup stage to the script's word for it, to the title shown to the user and to its
 * place in the shorter checklist. Words from the script become stages through the raw value table,
 * and `checklistStage` then maps a stage to the checklist entry that stands for it. The table, the
 * two lists and the two switches are kept by hand, so a new stage has to be considered in each of
 * them.
 */
#include "TolmCore/ConnectorSetupStage.h"

#include "TolmCore/RawValue.h"

#include <array>
#include <utility>

namespace tolm {

// Specialises the shared raw value template for this enum, and has to stand before the first use
// of that template for it further down. The words must match the script's exactly, as in
// "verify_package" for `verifyPackage`, and must differ from one another to be read back
// unambiguously.
template <> struct RawValueTable<ConnectorSetupStage> {
    static constexpr std::array cases{
        std::pair{ConnectorSetupStage::download, QLatin1String("download")},
        std::pair{ConnectorSetupStage::inspect, QLatin1String("inspect")},
        std::pair{ConnectorSetupStage::verifyPackage, QLatin1String("verify_package")},
        std::pair{ConnectorSetupStage::install, QLatin1String("install")},
        std::pair{ConnectorSetupStage::findAssistants, QLatin1String("find_assistants")},
        std::pair{ConnectorSetupStage::pairingCode, QLatin1String("pairing_code")},
        std::pair{ConnectorSetupStage::pair, QLatin1String("pair")},
        std::pair{ConnectorSetupStage::registerService, QLatin1String("register_service")},
        std::pair{ConnectorSetupStage::start, QLatin1String("start")},
        std::pair{ConnectorSetupStage::claudeShortcut, QLatin1String("claude_shortcut")},
        std::pair{ConnectorSetupStage::verifyConnection, QLatin1String("verify_connection")},
    };
};

} // namespace tolm

namespace tolm::ConnectorSetupStages {

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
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

// Must agree with `checklistStage`: each stage listed here maps to itself there, and the four
// stages left out map to one that is listed.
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
    // The `tolm::` is needed: a plain `rawValue(stage)` would pick this very function and recurse
    // without end.
    return tolm::rawValue(stage);
}

std::optional<ConnectorSetupStage> fromRawValue(const QString& raw) {
    return tolm::fromRawValue<ConnectorSetupStage>(raw);
}

QString title(ConnectorSetupStage stage) {
    // There is no default case, which lets the compiler warn when a new stage has no title.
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
    // Only a value outside the enum gets here, and reaching this macro is undefined behaviour; the
    // return after it merely completes the function.
    Q_UNREACHABLE();
    return {};
}

// Folds a reported stage into its checklist entry. The result may lie earlier than the stage
// itself: `inspect` comes after `download` in the enum, yet it is shown as `download`, so the
// checklist stays on its first entry.
ConnectorSetupStage checklistStage(ConnectorSetupStage stage) {
    switch (stage) {
    case ConnectorSetupStage::inspect:
        return ConnectorSetupStage::download;
    case ConnectorSetupStage::pairingCode:
        return ConnectorSetupStage::pair;
    // These two lie on either side of `start` in the enum, so all three appear as one unbroken
    // checklist entry.
    case ConnectorSetupStage::registerService:
    case ConnectorSetupStage::claudeShortcut:
        return ConnectorSetupStage::start;
    // The seven checklist stages pass through unchanged. So would a newly added stage, which
    // therefore needs a case here unless it also joins `checklist()`.
    default:
        return stage;
    }
}

} // namespace tolm::ConnectorSetupStages
