/*
 * Forwards the home page's commands to the application model. Calls that give back a task go to
 * runDetached, so no result returns to the caller here; the others are plain calls.
 */
#include "TolmMac/UI/Home/AppModelHomeCommands.h"

#include "TolmCore/DetachedTask.h"
#include "TolmMac/App/AppModel.h"

namespace tolm {

void AppModelHomeCommands::connectThisMac() {
    runDetached(m_model.connectThisMac());
}

void AppModelHomeCommands::startConnector() {
    runDetached(m_model.startConnector());
}

void AppModelHomeCommands::open(const MacSession& session) {
    runDetached(m_model.open(session));
}

void AppModelHomeCommands::review(const PendingDecision& decision) {
    m_model.review(decision);
}

void AppModelHomeCommands::showPage(AppPage page) {
    m_model.setPage(page);
}

} // namespace tolm
