#pragma once

#include "TolmAwakeHelperKit/PowerSampling.h"
#include "TolmAwakeShared/SysfsPowerFiles.h"

namespace tolm {

// The power state from the kernel's power-supply and thermal trees. Without a power-supply tree the machine
// counts as having no battery and no external power.
class SysfsPowerSource final : public PowerSampling {
public:
    SysfsPowerSource(QString powerSupplyDirectory = SysfsPowerFiles::defaultPowerSupplyDirectory,
                     QString thermalDirectory = SysfsPowerFiles::defaultThermalDirectory);

    PowerReading read() override;

private:
    SysfsPowerFiles m_files;
};

} // namespace tolm
