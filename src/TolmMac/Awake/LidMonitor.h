#pragma once

#include "TolmMac/Awake/LidProperty.h"

#include <QObject>

#include <memory>
#include <optional>

namespace tolm {

class LidSource;
class Timer;
class TimerFactory;

// Whether the lid is closed and whether closing it puts the machine to sleep. Lid messages are read once,
// 1.5 s after the last of a burst; each property announces a change of its value, whichever read saw it.
class LidMonitor final : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 debounceMilliseconds = 1500;

    LidMonitor(LidSource& source, TimerFactory& timers, QObject* parent = nullptr);
    ~LidMonitor() override;

    bool closed() const { return m_closed; }
    bool lidCausesSleep() const { return m_lidCausesSleep; }
    bool started() const { return m_started; }

    // Reads the lid once and subscribes to lid messages; does nothing once subscribed.
    void start();
    // Reads both properties now.
    void refresh();
    // A fresh reading of one property of the lid.
    std::optional<bool> read(LidProperty property) const;

Q_SIGNALS:
    void closedChanged(bool closed);
    void lidCausesSleepChanged(bool lidCausesSleep);

private:
    void scheduleRead();
    void setClosed(bool closed);
    void setLidCausesSleep(bool causesSleep);

    LidSource& m_source;
    TimerFactory& m_timers;
    bool m_closed = false;
    bool m_lidCausesSleep = true;
    bool m_started = false;
    std::unique_ptr<Timer> m_debounce;
};

} // namespace tolm
