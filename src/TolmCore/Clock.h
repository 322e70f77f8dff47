#pragma once

#include <QDateTime>
#include <QTimeZone>
#include <QtGlobal>

namespace tolm {

// Time readings, injected so that tests can move time by hand.
class Clock {
public:
    virtual ~Clock() = default;

    // Wall time in milliseconds since 1970.
    virtual qint64 nowMilliseconds() const = 0;
    // A clock that never goes backwards; only differences mean anything.
    virtual qint64 monotonicMilliseconds() const = 0;

    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(nowMilliseconds(), QTimeZone::utc()); }
};

} // namespace tolm
