#pragma once

#include "TolmMac/App/LinkState.h"
#include "TolmMac/App/SetupProgress.h"

#include <QWidget>

#include <optional>

namespace tolm {

class ActivitySpinner;
class HomeCommands;
class HomeFeed;
class PrimaryButton;
class SetupChecklist;
class ThemedLabel;

// The card that sets this Mac up, links it again or starts the stopped connector, with the setup's
// checklist while one runs or after one failed.
class SetupCard final : public QWidget {
    Q_OBJECT

public:
    SetupCard(HomeFeed& feed, HomeCommands& commands, QWidget* parent = nullptr);

    static QString title(const LinkState& link, const SetupProgress& setup);
    // By the link alone; the address is the signed-in user's, when there is one.
    static QString message(const LinkState& link, const std::optional<QString>& email);
    static QString buttonText(const LinkState& link, const SetupProgress& setup);

private:
    void render();
    // Acts on the link as it is at the click, not as it was when the button was drawn.
    void act();

    HomeFeed& m_feed;
    HomeCommands& m_commands;
    ThemedLabel* m_title;
    ThemedLabel* m_message;
    SetupChecklist* m_checklist;
    PrimaryButton* m_button;
    ActivitySpinner* m_spinner;
};

} // namespace tolm
