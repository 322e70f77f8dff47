/*
 * Answers as a service manager from fields that a test sets, and counts what it is asked.
 * Registering is the only call that changes the reported status by itself.
 */
#pragma once

#include "TolmCore/Error.h"
#include "TolmMac/Awake/HelperRegistry.h"

#include <functional>
#include <optional>

namespace tolm {

// A service manager for tests.
class FakeHelperRegistry final : public HelperRegistry {
public:
    bool installedCopy = true;
    // Held as the integer that `status()` returns, so a test can also report a number outside the
    // enum.
    int statusValue = static_cast<int>(Status::enabled);
    // Nothing: registering succeeds and sets `statusAfterRegistering`; a text: registering fails with it.
    std::optional<QString> registrationError;
    int statusAfterRegistering = static_cast<int>(Status::requiresApproval);
    int registrations = 0;
    int statusReads = 0;
    int approvalSettingsOpened = 0;

    bool runsFromInstalledCopy() override { return installedCopy; }
    int status() override {
        ++statusReads;
        return statusValue;
    }
    QCoro::Task<> registerService() override {
        ++registrations;
        // The attempt is already counted here; a failed one leaves `statusValue` as it was.
        if (registrationError) {
            throw Error(*registrationError);
        }
        statusValue = statusAfterRegistering;
        co_return;
    }
    void openApprovalSettings() override { ++approvalSettingsOpened; }

    void setStatus(Status status) { statusValue = static_cast<int>(status); }
};

} // namespace tolm
