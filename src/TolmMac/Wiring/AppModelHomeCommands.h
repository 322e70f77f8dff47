#pragma once

#include "TolmMac/UI/Home/HomeCommands.h"

namespace tolm {

class AppModel;

// The home views' commands carried out by the application model.
class AppModelHomeCommands final : public HomeCommands {
public:
    explicit AppModelHomeCommands(AppModel& model)
        : m_model(model) {}

    void connectThisMac() override;
    void startConnector() override;
    void open(const MacSession& session) override;
    void review(const PendingDecision& decision) override;
    void showPage(AppPage page) override;

private:
    AppModel& m_model;
};

} // namespace tolm
