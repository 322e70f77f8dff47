/*
 * Passes the panel's actions to the application model, except quitting, which only emits a signal.
 */
#include "TolmMac/Wiring/AppModelMenuBarCommands.h"

#include "TolmMac/App/AppModel.h"
#include "TolmMac/Support/DetachedTask.h"

namespace tolm {

AppModelMenuBarCommands::AppModelMenuBarCommands(AppModel& model, QObject* parent)
    : QObject(parent)
    , m_model(model) {}

void AppModelMenuBarCommands::showWindow(AppPage page) {
    // The page is set first, so the window doesn't come up on the previous one.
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

// Nothing is closed here; without a receiver for the signal the call has no effect.
void AppModelMenuBarCommands::quit() {
    Q_EMIT quitRequested();
}

} // namespace tolm
