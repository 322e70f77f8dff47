#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QWidget;

namespace tolm {

class Timer;
class TimerFactory;

// Runs work once the window has shown its first frame: on the turn of the event loop after the window's
// first exposure was handled (Qt paints and flushes an exposed window while handling the exposure), so that
// the work never delays what the user first sees. A window that is not exposed within the time limit (hidden
// at start, or a display that never maps it) does not hold the work back longer than that.
class AfterFirstFrame final : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 longestWaitMilliseconds = 1000;

    // Runs `work` once; must be made before the window is shown.
    AfterFirstFrame(QWidget& window, TimerFactory& timers, std::function<void()> work,
                    QObject* parent = nullptr);
    ~AfterFirstFrame() override;

    bool ran() const { return m_ran; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindowHandle();
    void schedule();
    void run();

    QWidget& m_window;
    std::function<void()> m_work;
    std::unique_ptr<Timer> m_limit;
    bool m_scheduled = false;
    bool m_ran = false;
};

} // namespace tolm
