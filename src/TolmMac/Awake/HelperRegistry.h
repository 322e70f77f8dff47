#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

namespace tolm {

// The system service manager's view of the helper daemon.
class HelperRegistry {
public:
    // The service manager's status values.
    enum class Status : int { notRegistered = 0, enabled = 1, requiresApproval = 2, notFound = 3 };

    virtual ~HelperRegistry() = default;

    // Whether this copy of the application is a complete, installed one that may register the helper.
    virtual bool runsFromInstalledCopy() = 0;
    // The raw status value as last known, answered at once; values outside the four above are possible
    // and read as not registered.
    virtual int status() = 0;
    // Finishes when a fresh status has been read, for registries that read it in the background.
    virtual QCoro::Task<> refresh() { co_return; }
    // Asks the service manager to register and start the helper, which may ask the user for an
    // administrator's consent; throws tolm::Error with the system's description. The status is fresh when
    // it finishes, either way.
    virtual QCoro::Task<> registerService() = 0;
    // Shows the user where the helper is allowed to run.
    virtual void openApprovalSettings() = 0;
};

} // namespace tolm
