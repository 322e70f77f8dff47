/*
 * Forwards the session views' commands to the application model. Refreshing, opening a session and
 * answering a pending decision go through startDetachedModelCall, while reviewing, sending and
 * answering a terminal decision call the model directly. Stopping goes to the model's socket
 * instead.
 */
#include "TolmMac/UI/Sessions/AppModelSessionCommands.h"

#include "TolmMac/App/AppModel.h"
#include "TolmMac/App/DetachedModelCall.h"
#include "TolmMac/Backend/AssistantSocket.h"

namespace tolm {

AppModelSessionCommands::AppModelSessionCommands(AppModel& model)
    : m_model(model) {}

void AppModelSessionCommands::refresh() {
    startDetachedModelCall(m_model, [](AppModel& model) { return model.refresh(); });
}

void AppModelSessionCommands::open(const MacSession& session) {
    // The session is captured by value, because the caller's reference need not last as long as
    // the detached call.
    startDetachedModelCall(m_model, [session](AppModel& model) { return model.open(session); });
}

void AppModelSessionCommands::review(const PendingDecision& decision) {
    m_model.review(decision);
}

void AppModelSessionCommands::answer(const PendingDecision& decision, const DecisionAnswer& answer) {
    startDetachedModelCall(m_model,
                           [decision, answer](AppModel& model) { return model.answer(decision, answer); });
}

void AppModelSessionCommands::answer(const TerminalDecision& decision, const DecisionAnswer& answer) {
    m_model.answer(decision, answer);
}

bool AppModelSessionCommands::send(const QString& text) {
    return m_model.send(text);
}

void AppModelSessionCommands::stop() {
    m_model.socket().cancel();
}

} // namespace tolm
