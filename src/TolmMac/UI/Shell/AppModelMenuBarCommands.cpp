/*
 * Carries the menu bar's commands out on the application model; quitting goes to a callback
 * instead.
 */
#include "TolmMac/UI/Shell/AppModelMenuBarCommands.h"

#include "TolmMac/App/AppModel.h"

namespace tolm {

AppModelMenuBarCommands::AppModelMenuBarCommands(AppModel& model, std::function<void()> requestQuit)
    : m_model(model)
    , m_requestQuit(std::move(requestQuit)) {}

void AppModelMenuBarCommands::showWindow(AppPage page) {
    // The page is set first, so the window comes up on it.
    m_model.setPage(page);
    m_model.showMainWindow();
}

void AppModelMenuBarCommands::review(const PendingDecision& decision) {
    m_model.review(decision);
}

void AppModelMenuBarCommands::open(const MacSession& session) {
    // The coroutine takes the session by value: its frame keeps a copy that outlives this call's
    // reference.
    [](AppModel& model, MacSession session) -> QCoro::Task<> {
        try {
            co_await model.open(std::move(session));
        } catch (...) {
            // The model reports a failed open as its notice.
        }
    }(m_model, session);
}

void AppModelMenuBarCommands::quit() {
    // Without a callback, quitting does nothing.
    if (m_requestQuit) {
        m_requestQuit();
    }
}

} // namespace tolm
