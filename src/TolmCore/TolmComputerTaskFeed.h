#pragma once

#include "TolmCore/TolmComputerTaskSnapshot.h"

#include <limits>

namespace tolm {

// What the chat store knows of one computer task.
struct TolmComputerTaskFeed {
    // Automatic refreshing of a running task stops at this many reads.
    static constexpr qint64 readLimit = 120;

    std::optional<TolmComputerTaskSnapshot> snapshot;
    bool loading = false;
    std::optional<QString> error;
    // Milliseconds since 1970 when the last fetch ended; the distant past before the first.
    qint64 checkedAt = std::numeric_limits<qint64>::min();
    qint64 reads = 0;

    bool working() const;
    QString label() const;

    friend bool operator==(const TolmComputerTaskFeed&, const TolmComputerTaskFeed&) = default;
};

} // namespace tolm
