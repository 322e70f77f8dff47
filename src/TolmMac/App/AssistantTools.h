#pragma once

#include "TolmCore/AssistantToolsStatus.h"
#include "TolmCore/ConnectorLocalState.h"
#include "TolmMac/App/LinkState.h"
#include "TolmMac/Connector/AssistantInstall.h"

#include <QList>

namespace tolm::AssistantTools {

// The connector's report on its tools, one row per assistant, while this Mac is linked or on its way to it;
// nothing while the link needs the user first. Only assistants with a tool to run count as installed.
QList<AssistantToolsStatus> rows(const LinkState& link, const AssistantInstalls& installs,
                                 const ConnectorLocalState& local);

} // namespace tolm::AssistantTools
