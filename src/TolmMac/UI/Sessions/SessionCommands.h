#pragma once

#include "TolmCore/DecisionAnswer.h"
#include "TolmCore/MacSession.h"
#include "TolmCore/PendingDecision.h"
#include "TolmCore/TerminalDecision.h"

#include <QString>

namespace tolm {

// What the sessions views ask of the application. Each call returns at once; work that waits runs on its
// own and reports back through the feeds.
class SessionCommands {
public:
    virtual ~SessionCommands() = default;

    virtual void refresh() = 0;
    // Shows the session on the sessions page and follows it live.
    virtual void open(const MacSession& session) = 0;
    // Shows the decision's session on the sessions page.
    virtual void review(const PendingDecision& decision) = 0;
    // Answers through the service.
    virtual void answer(const PendingDecision& decision, const DecisionAnswer& answer) = 0;
    // Answers over the live conversation.
    virtual void answer(const TerminalDecision& decision, const DecisionAnswer& answer) = 0;
    // Sends a follow-up to the live conversation; true when it was sent.
    virtual bool send(const QString& text) = 0;
    // Asks the live conversation to stop its running request.
    virtual void stop() = 0;
};

} // namespace tolm
