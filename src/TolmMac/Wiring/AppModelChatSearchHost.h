#pragma once

#include "TolmMac/UI/Chat/ChatSearchHost.h"

namespace tolm {

class AppModel;

// The chat search panel's view of the application model: the signed-in user's id, the page shown and the
// flag that shows the panel.
class AppModelChatSearchHost final : public ChatSearchHost {
    Q_OBJECT

public:
    explicit AppModelChatSearchHost(AppModel& model, QObject* parent = nullptr);

    std::optional<QString> userID() const override;
    void closeSearch() override;
    void showHome() override;
    void showSettings() override;

private:
    AppModel& m_model;
};

} // namespace tolm
