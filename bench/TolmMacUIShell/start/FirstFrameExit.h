#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <functional>

// Ends the process once a window's frame has been painted and handed to the screen, and prints the
// process's peak resident memory. A frame is painted in one pass, so the turn of the event loop after the
// first paint event of one of the window's widgets sees it finished. `settle` runs after the first frame; it
// may ask for another frame, which then ends the process instead.
class FirstFrameExit final : public QObject {
public:
    FirstFrameExit(QWidget& window, std::function<bool()> settle = {})
        : m_window(window)
        , m_settle(std::move(settle)) {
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_waiting && watched->isWidgetType() &&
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
        QTextStream(stdout) << "frames=" << m_frames << " peak_kb=" << peakResidentKilobytes() << Qt::endl;
        QCoreApplication::exit(0);
    }

    QWidget& m_window;
    std::function<bool()> m_settle;
    bool m_waiting = false;
    int m_frames = 0;
};
