#pragma once

#include "TolmMac/UI/Chat/ChatSearchHost.h"
#include "TolmMac/UI/Shell/ShellModel.h"

namespace tolm {

// The chat search panel's view of a shell model: the panel closes, goes home or to the settings through
// the same model the window follows, so what it does shows in the window.
class ShellChatSearchHost final : public ChatSearchHost {
public:
    explicit ShellChatSearchHost(ShellModel& model, QObject* parent = nullptr);

    std::optional<QString> userID() const override;
    void closeSearch() override { m_model.setShowingChatSearch(false); }
    void showHome() override { m_model.setPage(AppPage::home); }
    void showSettings() override { m_model.setPage(AppPage::settings); }

private:
    ShellModel& m_model;
};

} // namespace tolm
