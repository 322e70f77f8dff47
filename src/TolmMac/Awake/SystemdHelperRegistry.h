#pragma once

#include "TolmMac/Awake/HelperRegistry.h"

#include <QMap>
#include <QStringList>

namespace tolm {

// The helper's socket unit under systemd: enabled means registered and allowed; enabling it asks for an
// administrator through the policy kit. Its calls block while systemctl runs: keep them off the GUI thread
// (CachedHelperRegistry).
class SystemdHelperRegistry final : public HelperRegistry {
public:
    struct Options {
        QString systemctl = QStringLiteral("/usr/bin/systemctl");
        QString pkexec = QStringLiteral("/usr/bin/pkexec");
        QStringList units{QStringLiteral("tolm-awake.socket"), QStringLiteral("tolm-awake.service")};
        // A complete copy of the application has its settings file beside the executable.
        QString installMarker;
        int timeoutMilliseconds = 5000;
    };

    SystemdHelperRegistry();
    explicit SystemdHelperRegistry(Options options);

    bool runsFromInstalledCopy() override;
    // Throws tolm::Error when systemctl ran but did not finish in time or crashed: that says nothing about
    // the helper.
    int status() override;
    void registerService() override;
    void openApprovalSettings() override {}

    // The first line of "systemctl is-enabled" to a status value.
    static int statusFromIsEnabled(const QString& firstLine);

private:
    Options m_options;
};

} // namespace tolm
