#pragma once

#include "TolmAwakeShared/AwakeEndReason.h"

#include <QJsonObject>

namespace tolm {

// How and when a hold ended.
struct AwakeEnd {
    AwakeEndReason reason = AwakeEndReason::failed;
    double at = 0; // seconds since 1970

    AwakeEnd() = default;
    AwakeEnd(AwakeEndReason reason, double at)
        : reason(reason)
        , at(at) {}

    QJsonObject toJson() const;
    // Throws AwakeCodingError.
    static AwakeEnd fromJson(const QJsonObject& object);

    friend bool operator==(const AwakeEnd&, const AwakeEnd&) = default;
};

} // namespace tolm
