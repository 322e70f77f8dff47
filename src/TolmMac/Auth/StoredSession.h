#pragma once

#include "TolmMac/Auth/AuthUser.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tolm {

// The signed-in session as the auth service keeps it in memory and, as JSON, in the keychain.
struct StoredSession {
    QString accessToken;
    QString refreshToken;
    // Expiry of the access token in seconds since 2001-01-01 00:00:00 UTC (may have a fraction).
    double expiresAt = 0;
    AuthUser user;

    static constexpr qint64 referenceDateMilliseconds = 978'307'200'000;
    // About 3,000 years either side of the reference date.
    static constexpr qint64 expiryBoundSeconds = 100'000'000'000;

    // The expiry on the wall clock, held within `expiryBoundSeconds` of the reference date.
    qint64 expiresAtMilliseconds() const;
    static double referenceSeconds(qint64 millisecondsSince1970);

    QByteArray encode() const;
    // Nothing unless all four keys are present with the right types.
    static std::optional<StoredSession> decode(const QByteArray& bytes);
};

} // namespace tolm
