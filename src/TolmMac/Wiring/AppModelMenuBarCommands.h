#pragma once

#include "TolmMac/UI/Shell/MenuBarCommands.h"

#include <functional>

namespace tolm {

class AppModel;

// The menu-bar panel's commands on the application model; quitting goes through the given request, which
// winds the application down first.
class AppModelMenuBarCommands final : public MenuBarCommands {
public:
    AppModelMenuBarCommands(AppModel& model, std::function<void()> requestQuit);

    void showWindow(AppPage page) override;
    void review(const PendingDecision& decision) override;
    void open(const MacSession& session) override;
    void quit() override;

private:
    AppModel& m_model;
    std::function<void()> m_requestQuit;
};

} // namespace tolm
