#pragma once

#include "TolmCore/ConnectorSetupStage.h"

#include <QList>
#include <QString>

#include <optional>

namespace tolm {

// The progress of the running or last connector setup.
struct SetupProgress {
    bool running = false;
    QList<ConnectorSetupStage> reached;
    std::optional<ConnectorSetupStage> current;
    std::optional<QString> error;
    std::optional<QString> errorCode;
    bool finished = false;
    std::optional<QString> version;
    std::optional<QString> approvalNumber;

    friend bool operator==(const SetupProgress&, const SetupProgress&) = default;
};

} // namespace tolm
