/*
 * Runs one piece of work after the window's first exposure or after a time limit, whichever comes
 * first. Event filters on the widget and its native window lead to schedule(), which queues run();
 * the timer calls run() directly. Only the first run() does anything, and it takes both filters
 * off before the work starts.
 */
#include "TolmMac/UI/Shell/AfterFirstFrame.h"

#include "TolmCore/TimerFactory.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace tolm {

AfterFirstFrame::AfterFirstFrame(QWidget& window, TimerFactory& timers, std::function<void()> work,
                                 QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_work(std::move(work)) {
    // The native window is made when the widget is first shown.
    m_window.installEventFilter(this);
    // Covers a native window that exists already; if there is none yet, the Show event tries
    // again.
    watchWindowHandle();
    QPointer<AfterFirstFrame> self(this);
    m_limit = timers.singleShot(longestWaitMilliseconds, [self] {
        if (self) {
            self->run();
        }
    });
}

AfterFirstFrame::~AfterFirstFrame() = default;

void AfterFirstFrame::watchWindowHandle() {
    if (QWindow* handle = m_window.windowHandle()) {
        handle->installEventFilter(this);
    }
}

bool AfterFirstFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_window && event->type() == QEvent::Show) {
        // Repeated shows do no harm: Qt keeps a filter installed twice on the same object only
        // once.
        watchWindowHandle();
    } else if (watched != &m_window && event->type() == QEvent::Expose &&
               static_cast<QWindow*>(watched)->isExposed()) {
        schedule();
    }
    return false;
}

void AfterFirstFrame::schedule() {
    // Further exposures may arrive before the queued call runs.
    if (m_scheduled) {
        return;
    }
    m_scheduled = true;
    // Queued behind the handling of the exposure, which paints the frame and hands it to the screen.
    QTimer::singleShot(0, this, &AfterFirstFrame::run);
}

void AfterFirstFrame::run() {
    if (m_ran) {
        return;
    }
    // Set before the work, so that an event loop run inside it cannot start it a second time.
    m_ran = true;
    m_limit.reset();
    m_window.removeEventFilter(this);
    if (QWindow* handle = m_window.windowHandle()) {
        handle->removeEventFilter(this);
    }
    m_work();
}

} // namespace tolm
