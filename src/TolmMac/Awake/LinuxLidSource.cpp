/*
 * Forwards lid calls to one of two backends, picked on the first property or subscribe call and
 * then kept for the life of this object. A login manager that starts or stops later does not
 * change the choice.
 */
#include "TolmMac/Awake/LinuxLidSource.h"

#include "TolmMac/Awake/LogindLidSource.h"
#include "TolmMac/Awake/ProcLidSource.h"
#include "TolmMac/Awake/SystemBus.h"

#include <QDBusConnection>

namespace tolm {

LinuxLidSource::LinuxLidSource(TimerFactory& timers)
    : m_timers(timers) {}

LinuxLidSource::~LinuxLidSource() = default;

LidSource& LinuxLidSource::chosen() {
    if (!m_chosen) {
        // Checked before systemBus() is called, so that no connection is attempted where the bus
        // cannot be found.
        if (SystemBus::findable(QProcessEnvironment::systemEnvironment())) {
            QDBusConnection bus = QDBusConnection::systemBus();
            if (SystemBus::serviceRuns(bus, LogindLidSource::service)) {
                m_chosen = std::make_unique<LogindLidSource>(bus);
            }
        }
        if (!m_chosen) {
            m_chosen = std::make_unique<ProcLidSource>(m_timers);
        }
    }
    return *m_chosen;
}

std::optional<bool> LinuxLidSource::property(LidProperty property) {
    return chosen().property(property);
}

bool LinuxLidSource::subscribe(std::function<void()> onMessage) {
    return chosen().subscribe(std::move(onMessage));
}

void LinuxLidSource::unsubscribe() {
    // Tests m_chosen instead of calling chosen(), so unsubscribing before the first use creates no
    // backend.
    if (m_chosen) {
        m_chosen->unsubscribe();
    }
}

} // namespace tolm
