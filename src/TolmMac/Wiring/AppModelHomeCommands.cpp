/*
 * Passes the home page's commands to the application model. Connecting, starting the connector and
 * opening a session run as detached tasks, whose outcome is not returned to the caller; reviewing
 * and changing the page are plain calls.
 */
#include "TolmMac/Wiring/AppModelHomeCommands.h"

#include "TolmMac/App/AppModel.h"
#include "TolmMac/Support/DetachedTask.h"

namespace tolm {

void AppModelHomeCommands::connectThisMac() {
    // The lambda captures the model itself and not this object, so it does not rely on the
    // commands object still being there.
    runDetached(&m_model, [&model = m_model] { return model.connectThisMac(); });
}

void AppModelHomeCommands::startConnector() {
    runDetached(&m_model, [&model = m_model] { return model.startConnector(); });
}

void AppModelHomeCommands::open(const MacSession& session) {
    // The session is captured by value, because the caller's reference may be gone before the task
    // is done with it.
    runDetached(&m_model, [&model = m_model, session] { return model.open(session); });
}

void AppModelHomeCommands::review(const PendingDecision& decision) {
    m_model.review(decision);
}

void AppModelHomeCommands::showPage(AppPage page) {
    m_model.setPage(page);
}

} // namespace tolm
