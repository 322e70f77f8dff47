#pragma once

#include "TolmMac/UI/Components/StyledButton.h"

namespace tolm {

class ShellModel;

// The "Account" button in the profile page's top trailing corner: it opens the account actions as they
// are at the click, the same ones as the profile picture's menu.
class AccountMenu final : public StyledButton {
    Q_OBJECT

public:
    explicit AccountMenu(ShellModel& model, QWidget* parent = nullptr);

private:
    void open();

    ShellModel& m_model;
};

} // namespace tolm
