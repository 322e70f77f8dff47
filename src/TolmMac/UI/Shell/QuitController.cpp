/*
 * Runs an asynchronous preparation once before quitting, and lets a repeated request skip the
 * wait.
 */
#include "TolmMac/UI/Shell/QuitController.h"

#include "TolmMac/Support/DetachedTask.h"
#include "TolmMac/Support/Log.h"

#include <QPointer>

namespace tolm {

QuitController::QuitController(Prepare prepare, Terminate terminate, QObject* parent)
    : QObject(parent)
    , m_prepare(std::move(prepare))
    , m_terminate(std::move(terminate)) {}

void QuitController::requestQuit() {
    if (m_quitting) {
        terminate();
        return;
    }
    m_quitting = true;
    runDetached(this, [this] { return prepareThenTerminate(); });
}

QCoro::Task<> QuitController::prepareThenTerminate() {
    // The controller may be destroyed during the wait, so it is checked before use.
    QPointer self(this);
    try {
        co_await m_prepare();
    } catch (...) {
        // A failed preparation must not stop the quit.
        qCWarning(Log::app(), "preparing to quit failed");
    }
    if (self) {
        self->terminate();
    }
}

void QuitController::terminate() {
    if (m_terminated) {
        return;
    }
    // Set first, so a nested call cannot terminate twice.
    m_terminated = true;
    m_terminate();
}

} // namespace tolm
