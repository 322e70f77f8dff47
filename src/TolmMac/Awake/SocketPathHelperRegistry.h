#pragma once

#include "TolmMac/Awake/HelperRegistry.h"

namespace tolm {

// A helper started by hand on a socket of its own, outside the service manager (the development run
// starts one): it counts as registered while its socket exists, and registering asks nobody.
class SocketPathHelperRegistry final : public HelperRegistry {
public:
    explicit SocketPathHelperRegistry(QString socketPath);

    bool runsFromInstalledCopy() override { return true; }
    int status() override;
    // Throws tolm::Error when nothing listens at the socket's path.
    QCoro::Task<> registerService() override;
    void openApprovalSettings() override {}

private:
    QString m_socketPath;
};

} // namespace tolm
