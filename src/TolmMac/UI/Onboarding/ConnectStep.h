#pragma once

#include "TolmMac/App/LinkState.h"
#include "TolmMac/App/SetupProgress.h"

#include <QWidget>

#include <optional>

namespace tolm {

class HomeFeed;
class OnboardingModel;
class PrimaryButton;
class QuietButton;
class SetupChecklist;
class ThemedLabel;

// Sets this computer up as the user's connector without a code to type: on showing, it starts the
// automatic setup where the computer is not usable yet, follows the setup stage by stage and offers to go
// on once connected.
class ConnectStep final : public QWidget {
    Q_OBJECT

public:
    ConnectStep(OnboardingModel& model, HomeFeed& feed, QWidget* parent = nullptr);

    static QString subtitle(const std::optional<QString>& email);
    // "Try again" only after a failed setup.
    static QString primaryTitle(const SetupProgress& setup);
    static bool connected(const LinkState& link, const SetupProgress& setup);

Q_SIGNALS:
    void next();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();
    void setUpIfNeeded();

    OnboardingModel& m_model;
    HomeFeed& m_feed;
    bool m_started = false;
    ThemedLabel* m_subtitle;
    QWidget* m_connected;
    SetupChecklist* m_checklist;
    QuietButton* m_skip;
    PrimaryButton* m_primary;
    PrimaryButton* m_continue;
};

} // namespace tolm
