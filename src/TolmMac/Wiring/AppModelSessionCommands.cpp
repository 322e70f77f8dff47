/*
 * Carries the sessions views' commands to the application model, or to its socket when a reply is
 * to be stopped. Commands that return a task are started through runDetached, the others are
 * called directly.
 */
#include "TolmMac/Wiring/AppModelSessionCommands.h"

#include "TolmMac/App/AppModel.h"
#include "TolmMac/Backend/AssistantSocket.h"
#include "TolmMac/Support/DetachedTask.h"

namespace tolm {

AppModelSessionCommands::AppModelSessionCommands(AppModel& model)
    : m_model(model) {}

void AppModelSessionCommands::refresh() {
    runDetached(&m_model, [&model = m_model] { return model.refresh(); });
}

void AppModelSessionCommands::open(const MacSession& session) {
    runDetached(&m_model, [&model = m_model, session] { return model.open(session); });
}

void AppModelSessionCommands::review(const PendingDecision& decision) {
    m_model.review(decision);
}

void AppModelSessionCommands::answer(const PendingDecision& decision, const DecisionAnswer& answer) {
    // Decision and answer are both copied, since the task may still need them after the caller's
    // references are gone. The overload for a terminal decision has no task to start.
    runDetached(&m_model, [&model = m_model, decision, answer] { return model.answer(decision, answer); });
}

void AppModelSessionCommands::answer(const TerminalDecision& decision, const DecisionAnswer& answer) {
    m_model.answer(decision, answer);
}

bool AppModelSessionCommands::send(const QString& text) {
    return m_model.send(text);
}

void AppModelSessionCommands::stop() {
    // Cancels on the socket directly, without going through the model.
    m_model.socket().cancel();
}

} // namespace tolm
