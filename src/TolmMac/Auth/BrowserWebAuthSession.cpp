/*
 * Runs one browser sign-in at a time and reduces its endings to a single outcome. run() tells the
 * callback server to expect a callback, opens the address and then suspends until settled() is
 * emitted. The callback, the timer and cancel() all go through settle(), which stores the outcome
 * before it wakes run().
 */
#include "TolmMac/Auth/BrowserWebAuthSession.h"

#include <QDesktopServices>
#include <QPointer>
#include <qcoro/qcorosignal.h>

namespace tolm {

BrowserWebAuthSession::BrowserWebAuthSession(AuthCallbackServer& callbacks, TimerFactory& timers,
                                             Opener opener, QObject* parent)
    : QObject(parent)
    , m_callbacks(callbacks)
    , m_timers(timers)
    , m_opener(std::move(opener)) {
    connect(&m_callbacks, &AuthCallbackServer::callbackReceived, this, [this](const QUrl& callback) {
        if (m_running) {
            settle(WebAuthOutcome{WebAuthOutcome::Kind::callback, callback});
        }
    });
}

BrowserWebAuthSession::~BrowserWebAuthSession() {
    // The callback server is held by reference and outlives this object's run, so its expectation
    // is withdrawn here.
    if (m_running) {
        m_callbacks.stopExpecting();
    }
}

BrowserWebAuthSession::Opener BrowserWebAuthSession::systemOpener() {
    return [](const QUrl& url) {
        if (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) {
            return false;
        }
        return QDesktopServices::openUrl(url);
    };
}

QCoro::Task<WebAuthOutcome> BrowserWebAuthSession::run(QUrl url, QString callbackScheme) {
    if (m_running || callbackScheme != QLatin1String("tolm") || !m_callbacks.listen()) {
        co_return WebAuthOutcome{WebAuthOutcome::Kind::failed, QUrl()};
    }
    // settle() ignores a new outcome while one is stored, so the previous run's result has to go
    // first.
    m_outcome.reset();
    m_running = true;
    m_callbacks.expectCallback();
    if (!m_opener(url)) {
        m_callbacks.stopExpecting();
        m_running = false;
        co_return WebAuthOutcome{WebAuthOutcome::Kind::failed, QUrl()};
    }
    m_timeout = m_timers.singleShot(waitMilliseconds, [this] {
        settle(WebAuthOutcome{WebAuthOutcome::Kind::cancelled, QUrl()});
    });
    // The object may be destroyed during the wait, so members are read only after this pointer has
    // been checked.
    QPointer self(this);
    while (self && !m_outcome) {
        co_await qCoro(this, &BrowserWebAuthSession::settled);
    }
    if (!self) {
        co_return WebAuthOutcome{WebAuthOutcome::Kind::cancelled, QUrl()};
    }
    co_return WebAuthOutcome(*m_outcome);
}

void BrowserWebAuthSession::cancel() {
    if (m_running) {
        settle(WebAuthOutcome{WebAuthOutcome::Kind::cancelled, QUrl()});
    }
}

// The first outcome wins. The state is cleared before the signal, so a caller resumed by it can
// start another run at once.
void BrowserWebAuthSession::settle(WebAuthOutcome outcome) {
    if (m_outcome) {
        return;
    }
    m_outcome = std::move(outcome);
    m_running = false;
    m_timeout.reset();
    m_callbacks.stopExpecting();
    Q_EMIT settled();
}

} // namespace tolm
