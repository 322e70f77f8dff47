#pragma once

#include "TolmAwakeHelperKit/SleepControlling.h"

#include <QString>

namespace tolm {

// The sleep control through a tool with pmset's command line: "-a disablesleep 1|0", "-g", "sleepnow".
class PmsetSleepControl final : public SleepControlling {
public:
    explicit PmsetSleepControl(QString toolPath, double timeoutSeconds = 20);

    void setSleepDisabled(bool disabled) override;
    std::optional<bool> readSleepDisabled() override;
    void sleepNow() override;

    const QString& toolPath() const { return m_toolPath; }
    double timeout() const { return m_timeout; }

private:
    void runExpectingSuccess(const QStringList& arguments);

    QString m_toolPath;
    double m_timeout;
};

} // namespace tolm
