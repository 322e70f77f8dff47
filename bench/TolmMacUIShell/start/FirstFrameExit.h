#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <sys/resource.h>

// Ends the process once a window's frame has been painted and handed to the screen, and prints the
// process's peak resident memory. A frame is painted in one pass, so the turn of the event loop after the
// first paint event of one of the window's widgets sees it finished. `settle` runs after the first frame; it
// may ask for another frame, which then ends the process instead. With `idleMilliseconds`, the process
// stays that long after its last frame and also prints the processor time it used meanwhile and the paints
// of its widgets.
class FirstFrameExit final : public QObject {
public:
    FirstFrameExit(QWidget& window, std::function<bool()> settle = {}, int idleMilliseconds = 0)
        : m_window(window)
        , m_settle(std::move(settle))
        , m_idleMilliseconds(idleMilliseconds) {
        // Any widget of the window may be the one painted: one that covers the whole window leaves the
        // window itself unpainted.
        QCoreApplication::instance()->installEventFilter(this);
    }

    // The high-water mark of this process's resident memory, in kilobytes.
    static long peakResidentKilobytes() {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly)) {
            return 0;
        }
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:")) {
                return line.mid(6).trimmed().split(' ').constFirst().toLong();
            }
        }
        return 0;
    }

    // User and system time of this process, in milliseconds.
    static double processorMilliseconds() {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const auto milliseconds = [](const timeval& time) {
            return double(time.tv_sec) * 1000 + double(time.tv_usec) / 1000;
        };
        return milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_idling && watched->isWidgetType()) {
            ++m_idlePaints;
        }
        if (event->type() == QEvent::Paint && !m_waiting && !m_idling && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == &m_window) {
            m_waiting = true;
            QTimer::singleShot(0, this, [this] { framePainted(); });
        }
        return false;
    }

private:
    void framePainted() {
        m_waiting = false;
        ++m_frames;
        if (m_frames == 1 && m_settle && m_settle()) {
            return;
        }
        const long peak = peakResidentKilobytes();
        if (m_idleMilliseconds <= 0) {
            QTextStream(stdout) << "frames=" << m_frames << " peak_kb=" << peak << Qt::endl;
            QCoreApplication::exit(0);
            return;
        }
        m_idling = true;
        const double before = processorMilliseconds();
        QTimer::singleShot(m_idleMilliseconds, this, [this, peak, before] {
            QTextStream(stdout) << "frames=" << m_frames << " peak_kb=" << peak
                                << " idle_cpu_ms=" << processorMilliseconds() - before
                                << " idle_paints=" << m_idlePaints << Qt::endl;
            QCoreApplication::exit(0);
        });
    }

    QWidget& m_window;
    std::function<bool()> m_settle;
    int m_idleMilliseconds;
    bool m_waiting = false;
    bool m_idling = false;
    int m_idlePaints = 0;
    int m_frames = 0;
};
