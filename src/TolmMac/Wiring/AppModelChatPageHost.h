#pragma once

#include "TolmMac/UI/Chat/ChatPageHost.h"

namespace tolm {

class AppModel;

// The chat page's view of the application model and of the application's active state.
class AppModelChatPageHost final : public ChatPageHost {
    Q_OBJECT

public:
    explicit AppModelChatPageHost(AppModel& model, QObject* parent = nullptr);

    std::optional<QString> userID() const override;
    std::optional<QString> userDisplayName() const override;
    bool windowActive() const override;
    void showChatSearch() override;

private:
    AppModel& m_model;
    std::optional<QString> m_userID;
    std::optional<QString> m_displayName;
};

} // namespace tolm
