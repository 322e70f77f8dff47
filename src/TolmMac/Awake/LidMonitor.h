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
// Messages are followed only while the lid is watched (a source without messages of its own polls for
// them), so an unwatched lid costs nothing between reads.
class LidMonitor final : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 debounceMilliseconds = 1500;

    LidMonitor(LidSource& source, TimerFactory& timers, QObject* parent = nullptr);
    ~LidMonitor() override;

    bool closed() const { return m_closed; }
    bool lidCausesSleep() const { return m_lidCausesSleep; }
    // Subscribed to lid messages.
    bool started() const { return m_started; }
    bool watched() const { return m_watched; }

    // Reads the lid once and, while watched, subscribes to lid messages; does nothing once subscribed.
    void start();
    // Watched from the start unless told otherwise; after start() a watch subscribes (reading the lid
    // afresh) and its end unsubscribes.
    void setWatched(bool watched);
    // Reads both properties now.
    void refresh();
    // A fresh reading of one property of the lid.
    std::optional<bool> read(LidProperty property) const;

Q_SIGNALS:
    void closedChanged(bool closed);
    void lidCausesSleepChanged(bool lidCausesSleep);

private:
    void subscribe();
    void scheduleRead();
    void setClosed(bool closed);
    void setLidCausesSleep(bool causesSleep);

    LidSource& m_source;
    TimerFactory& m_timers;
    bool m_closed = false;
    bool m_lidCausesSleep = true;
    bool m_started = false;
    bool m_begun = false;
    bool m_watched = true;
    std::unique_ptr<Timer> m_debounce;
};

} // namespace tolm
