/*
 * Tracks two lid properties and signals when either changes. start() takes a first reading and,
 * while watched, subscribes; each message then restarts a delay that ends in refresh(). m_begun
 * records that start() was called and m_started that a subscription is active, so watching can
 * stop and resume.
 */
#include "TolmMac/Awake/LidMonitor.h"

#include "TolmCore/TimerFactory.h"
#include "TolmMac/Awake/LidSource.h"

#include <QPointer>

namespace tolm {

LidMonitor::LidMonitor(LidSource& source, TimerFactory& timers, QObject* parent)
    : QObject(parent)
    , m_source(source)
    , m_timers(timers) {}

LidMonitor::~LidMonitor() = default;

std::optional<bool> LidMonitor::read(LidProperty property) const {
    return m_source.property(property);
}

void LidMonitor::refresh() {
    // A missing reading counts as open, and below as causing sleep. Listeners to closedChanged
    // still see the previous sleep value.
    setClosed(read(LidProperty::closed).value_or(false));
    setLidCausesSleep(read(LidProperty::causesSleep).value_or(true));
}

void LidMonitor::start() {
    if (m_started) {
        return;
    }
    m_begun = true;
    refresh();
    if (m_watched) {
        subscribe();
    }
}

void LidMonitor::setWatched(bool watched) {
    if (watched == m_watched) {
        return;
    }
    m_watched = watched;
    if (!m_begun) {
        return;
    }
    if (watched && !m_started) {
        refresh();
        subscribe();
    } else if (!watched && m_started) {
        m_source.unsubscribe();
        m_started = false;
        // Drops a read still waiting from the last message.
        m_debounce.reset();
    }
}

void LidMonitor::subscribe() {
    QPointer<LidMonitor> self(this);
    // If the source declines, m_started stays false and a later start() tries again.
    m_started = m_source.subscribe([self] {
        if (self) {
            self->scheduleRead();
        }
    });
}

void LidMonitor::scheduleRead() {
    QPointer<LidMonitor> self(this);
    // Replaces the pending timer: messages at 0, 0.5 and 1 s give one read at 2.5 s.
    m_debounce = m_timers.singleShot(debounceMilliseconds, [self] {
        if (self) {
            self->refresh();
        }
    });
}

void LidMonitor::setClosed(bool closed) {
    if (closed != m_closed) {
        m_closed = closed;
        Q_EMIT closedChanged(closed);
    }
}

void LidMonitor::setLidCausesSleep(bool causesSleep) {
    if (causesSleep != m_lidCausesSleep) {
        m_lidCausesSleep = causesSleep;
        Q_EMIT lidCausesSleepChanged(causesSleep);
    }
}

} // namespace tolm
