#pragma once

#include "TolmMac/App/LinkState.h"
#include "TolmMac/App/SetupProgress.h"

#include <QList>
#include <QString>

namespace tolm::HomeTestData {

struct NamedLink {
    const char* name;
    LinkState link;
};

// Every link state, waiting for approval both with and without a code.
const QList<NamedLink>& allLinks();

// A setup at the pairing stage, three stages behind it.
SetupProgress running();
SetupProgress failed(const QString& error = QStringLiteral("The download was damaged. Try again."));
SetupProgress finished();

} // namespace tolm::HomeTestData
