#pragma once

#include "TolmAwakeShared/AwakeHelperStatus.h"
#include "TolmAwakeShared/AwakeHoldRequest.h"
#include "TolmMac/Awake/HelperState.h"

#include <QUuid>
#include <qcoro/qcorotask.h>

namespace tolm {

// The application's channel to the helper daemon, as the awake controller uses it. Every call returns the
// daemon's status or throws an error whose sentence is shown to the user.
class HelperConnecting {
public:
    virtual ~HelperConnecting() = default;

    // Derived afresh on every read from what is known of the registration; no daemon call, no waiting.
    virtual HelperState state() = 0;
    // The state once the registration has been read afresh.
    virtual QCoro::Task<HelperState> refreshedState() { co_return state(); }
    // Registers the daemon with the service manager and returns the state that follows; throws
    // UserFacingError when registration failed and the helper is not registered. It may wait for the user
    // to answer the system's password prompt.
    virtual QCoro::Task<HelperState> registerHelper() = 0;
    // Shows the user where a registered helper must still be allowed.
    virtual void openApprovalSettings() = 0;

    virtual QCoro::Task<AwakeHelperStatus> status() = 0;
    virtual QCoro::Task<AwakeHelperStatus> hold(AwakeHoldRequest request) = 0;
    virtual QCoro::Task<AwakeHelperStatus> release(QUuid holdId) = 0;
};

} // namespace tolm
