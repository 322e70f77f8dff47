#pragma once

#include "TolmMac/UI/Components/LaunchSplashTiming.h"

#include <QWidget>

#include <memory>

class QTimer;

namespace tolm {

class Clock;
class Timer;
class TimerFactory;

// The launch animation over the whole window. It reports finished once: after its opening, or at once when
// skipped with Escape, a click, or the accessibility action.
class LaunchSplashView final : public QWidget {
    Q_OBJECT

public:
    LaunchSplashView(bool ready, const Clock& clock, TimerFactory& timers, QWidget* parent = nullptr);
    ~LaunchSplashView() override;

    void setReady(bool ready);
    bool isReady() const { return m_ready; }
    const LaunchSplashTiming& timing() const { return m_timing; }
    bool isFinished() const { return m_finished; }
    // Whether frames are being drawn: while it plays and is on screen.
    bool isAnimating() const;
    // Skips the animation, as Escape or a click does.
    void skip();

Q_SIGNALS:
    void finished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    double now() const;
    void restartLoop();
    void poll();
    void finish();

    const Clock& m_clock;
    TimerFactory& m_timers;
    bool m_ready;
    bool m_reduceMotion;
    bool m_finished = false;
    LaunchSplashTiming m_timing;
    std::unique_ptr<Timer> m_poll;
    QTimer* m_frames;
};

} // namespace tolm
