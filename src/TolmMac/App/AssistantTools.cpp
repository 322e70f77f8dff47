/*
 * Turns the link state, the detected assistants and the connector's local report into the list of
 * rows to show, which is empty while the link has to be set up first.
 */
#include "TolmMac/App/AssistantTools.h"

namespace tolm::AssistantTools {

QList<AssistantToolsStatus> rows(const LinkState& link, const AssistantInstalls& installs,
                                 const ConnectorLocalState& local) {
    // There is no default case, so a compiler that warns about unhandled enum values points here
    // when a Kind is added.
    switch (link.kind) {
    case LinkState::Kind::notInstalled:
    case LinkState::Kind::notLinked:
    case LinkState::Kind::linkedElsewhere:
    case LinkState::Kind::signInAgain:
    case LinkState::Kind::stopped:
        return {};
    case LinkState::Kind::waitingForApproval:
    case LinkState::Kind::unknown:
    case LinkState::Kind::connecting:
    case LinkState::Kind::connected:
        break;
    }
    // An install entry may lack an executable; such an entry is left out here and reaches the rows
    // as not installed.
    QList<AssistantProvider> installed;
    for (const AssistantInstall& install : installs) {
        if (install.executable) {
            installed.append(install.provider);
        }
    }
    // With no local status yet, the rows are built from an empty setup report and the installed
    // list.
    return AssistantToolsStatus::rows(local.status ? local.status->integrationSetup : std::nullopt,
                                      installed);
}

} // namespace tolm::AssistantTools
