/*
 * Derives a working flag and a status label from what is known of a task. working() is true
 * exactly when label() gives "Working", so a change to the conditions of one must be made in the
 * other.
 */
#include "TolmCore/TolmComputerTaskFeed.h"

namespace tolm {

bool TolmComputerTaskFeed::working() const {
    return !error && snapshot && snapshot->status == TolmComputerTaskSnapshot::Status::running &&
           snapshot->connected && !snapshot->needsReview && reads < readLimit;
}

QString TolmComputerTaskFeed::label() const {
    using Status = TolmComputerTaskSnapshot::Status;
    // The order decides which state wins: an error hides a snapshot still held, and a needed
    // review hides even a failed status.
    if (error) {
        return QStringLiteral("Activity unavailable");
    }
    if (!snapshot) {
        return QStringLiteral("Checking task\u2026");
    }
    if (snapshot->needsReview) {
        return QStringLiteral("Waiting for your review");
    }
    switch (snapshot->status) {
    case Status::failed:
        return QStringLiteral("Failed");
    case Status::interrupted:
        return QStringLiteral("Stopped");
    case Status::unknown:
        return QStringLiteral("Status unconfirmed");
    case Status::completed:
        return QStringLiteral("Completed");
    case Status::running:
        break;
    }
    if (!snapshot->connected) {
        return QStringLiteral("Disconnected");
    }
    // At 119 reads a running task still shows as working; at 120 it shows as paused.
    return reads >= readLimit ? QStringLiteral("Updates paused") : QStringLiteral("Working");
}

} // namespace tolm
