#include "TolmMac/Wiring/AppModelMenuBarCommands.h"

#include "TolmMac/App/AppModel.h"
#include "TolmMac/Support/DetachedTask.h"

namespace tolm {

AppModelMenuBarCommands::AppModelMenuBarCommands(AppModel& model, std::function<void()> requestQuit)
    : m_model(model)
    , m_requestQuit(std::move(requestQuit)) {}

void AppModelMenuBarCommands::showWindow(AppPage page) {
    m_model.setPage(page);
    m_model.showMainWindow();
}

void AppModelMenuBarCommands::review(const PendingDecision& decision) {
    m_model.review(decision);
}

void AppModelMenuBarCommands::open(const MacSession& session) {
    // The model reports a failed open as its notice.
    runDetached(&m_model, [&model = m_model, session] { return model.open(session); });
}

void AppModelMenuBarCommands::quit() {
    if (m_requestQuit) {
        m_requestQuit();
    }
}

} // namespace tolm
