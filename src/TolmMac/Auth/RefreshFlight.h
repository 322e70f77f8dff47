#pragma once

#include "TolmMac/Auth/StoredSession.h"

#include <QObject>

#include <exception>
#include <optional>
#include <stop_token>

namespace tolm {

// The one token refresh in flight, shared by every caller that waits for it.
class RefreshFlight : public QObject {
    Q_OBJECT

public:
    bool done = false;
    // Set when a sign-in or a clear replaced the session: the reply must not be stored.
    bool cancelled = false;
    std::optional<StoredSession> session;
    std::exception_ptr error;
    // Aborts the refresh request.
    std::stop_source abort;

Q_SIGNALS:
    void finished();
};

} // namespace tolm
