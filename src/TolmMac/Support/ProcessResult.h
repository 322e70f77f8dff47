#pragma once

#include <QString>
#include <QtGlobal>

namespace tolm {

// What one finished child program left behind.
struct ProcessResult {
    // The exit code, or the number of the signal that ended the child.
    qint32 status = 0;
    // At most the first 2 MiB of each stream, decoded as UTF-8 with invalid sequences replaced.
    QString output;
    QString errorOutput;
    // The time-out fired and the runner stopped the child.
    bool timedOut = false;

    friend bool operator==(const ProcessResult&, const ProcessResult&) = default;
};

} // namespace tolm
