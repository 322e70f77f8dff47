/*
 * Keeps the result of the last search for assistants and signals when a new search gives a
 * different one.
 */
#include "TolmMac/App/InstalledAssistants.h"

#include "TolmMac/Connector/AssistantDetector.h"

namespace tolm {

InstalledAssistants::InstalledAssistants(QString home, const ApplicationLocator& applications,
                                         QObject* parent)
    : QObject(parent)
    , m_home(std::move(home))
    , m_applications(applications) {}

void InstalledAssistants::setInstalls(AssistantInstalls installs) {
    if (installs == m_installs) {
        return;
    }
    // Stored before the signal, so that a listener calling installs() gets the new list.
    m_installs = std::move(installs);
    Q_EMIT installsChanged();
}

void InstalledAssistants::detect() {
    setInstalls(AssistantDetector::detect(m_home, m_applications));
}

} // namespace tolm
