#pragma once

#include "TolmCore/Timer.h"
#include "TolmMac/Awake/HelperState.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace tolm {

class AwakeControls;
class OnboardingModel;
class PrimaryButton;
class SettingToggle;
class ThemedLabel;
class TimerFactory;

// Explains lid-closed mode, registers its system helper, follows the system's approval of it while shown
// (a fresh status every two seconds), and takes the open-at-login choice. It shows no error of its own: a
// failure stays the controller's last error, shown on the lid-closed page, and "Turn On Helper" stays.
class AwakeStep final : public QWidget {
    Q_OBJECT

public:
    static constexpr qint64 pollMilliseconds = 2000;

    AwakeStep(OnboardingModel& model, AwakeControls& controls, TimerFactory& timers,
              QWidget* parent = nullptr);

Q_SIGNALS:
    void done();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void render();
    void poll();

    OnboardingModel& m_model;
    AwakeControls& m_controls;
    TimerFactory& m_timers;
    // Each showing polls under its own number; hiding ends that poll.
    int m_polling = 0;
    bool m_shown = false;
    // The wait before the next look; hiding or destroying the step drops it, so that no wait outlives it.
    std::unique_ptr<Timer> m_nextLook;
    SettingToggle* m_openAtLogin;
    ThemedLabel* m_approvalHint;
    PrimaryButton* m_turnOn;
    PrimaryButton* m_finish;
};

} // namespace tolm
