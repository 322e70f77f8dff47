#pragma once

#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

namespace tolm {

// How a browser sign-in ended.
struct WebAuthOutcome {
    enum class Kind {
        // The browser came back to the callback scheme with this address.
        callback,
        // The user gave up (or no callback came in time).
        cancelled,
        // The sign-in could not start, or ended with another failure.
        failed,
    };

    Kind kind = Kind::failed;
    QUrl url;
};

// The system's web authentication: opens a sign-in address and reports the first address of the callback
// scheme that the browser is sent to.
class WebAuthSession {
public:
    virtual ~WebAuthSession() = default;
    virtual QCoro::Task<WebAuthOutcome> run(QUrl url, QString callbackScheme) = 0;
    // Ends a running sign-in as cancelled.
    virtual void cancel() = 0;
};

} // namespace tolm
