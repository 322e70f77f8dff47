#pragma once

#include "TolmAwakeHelperKit/LidSensing.h"
#include "TolmAwakeShared/ProcLidFiles.h"

#include <QString>

namespace tolm {

// The lid switch from the ACPI button tree: a "state" file per lid reading "state:      closed" or "open".
class ProcLidState final : public LidSensing {
public:
    explicit ProcLidState(QString directory = ProcLidFiles::defaultDirectory);

    std::optional<bool> lidClosed() override;

private:
    QString m_directory;
};

} // namespace tolm
