#pragma once

#include "TolmMac/UI/Sessions/SessionCommands.h"

namespace tolm {

class AppModel;

// The sessions views' commands on the application model. Calls that wait run on their own; their failures
// come back as the model's notice or as an error on one decision.
class AppModelSessionCommands final : public SessionCommands {
public:
    explicit AppModelSessionCommands(AppModel& model);

    void refresh() override;
    void open(const MacSession& session) override;
    void review(const PendingDecision& decision) override;
    void answer(const PendingDecision& decision, const DecisionAnswer& answer) override;
    void answer(const TerminalDecision& decision, const DecisionAnswer& answer) override;
    bool send(const QString& text) override;
    void stop() override;

private:
    AppModel& m_model;
};

} // namespace tolm
