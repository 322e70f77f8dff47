#pragma once

#include "TolmCore/TimerFactory.h"
#include "TolmMac/Auth/AuthCallbackServer.h"
#include "TolmMac/Auth/WebAuthSession.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace tolm {

// Sign-in in the user's own browser: opens the address there and waits for the callback that the desktop's
// URL handler hands over through the callback server. The browser cannot report that the user closed it,
// so a sign-in that has not come back in time ends as cancelled.
class BrowserWebAuthSession : public QObject, public WebAuthSession {
    Q_OBJECT

public:
    using Opener = std::function<bool(const QUrl&)>;

    BrowserWebAuthSession(AuthCallbackServer& callbacks, TimerFactory& timers, Opener opener = systemOpener(),
                          QObject* parent = nullptr);
    ~BrowserWebAuthSession() override;

    // Opens http and https addresses in the desktop's browser.
    static Opener systemOpener();

    QCoro::Task<WebAuthOutcome> run(QUrl url, QString callbackScheme) override;
    void cancel() override;

    static constexpr qint64 waitMilliseconds = 10 * 60 * 1000;

Q_SIGNALS:
    void settled();

private:
    void settle(WebAuthOutcome outcome);

    AuthCallbackServer& m_callbacks;
    TimerFactory& m_timers;
    Opener m_opener;
    std::optional<WebAuthOutcome> m_outcome;
    std::unique_ptr<Timer> m_timeout;
    bool m_running = false;
};

} // namespace tolm
