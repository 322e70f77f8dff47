#pragma once

#include "TolmCore/AwakeSettings.h"

#include <QWidget>

#include <functional>

class QSlider;

namespace tolm {

class AwakeControls;
class SettingToggle;
class Stepper;
class ThemedLabel;

// The automatic limits of lid-closed mode. Only the user's changes are stored; showing the model's values
// stores nothing, so a stored battery floor outside the offered range stays until the user changes a limit.
class LimitsCard final : public QWidget {
    Q_OBJECT

public:
    explicit LimitsCard(AwakeControls& controls, QWidget* parent = nullptr);

    QSlider* batteryFloorSlider() const { return m_floorSlider; }
    ThemedLabel* batteryFloorText() const { return m_floorText; }
    SettingToggle* onlyOnPowerToggle() const { return m_onlyOnPower; }
    SettingToggle* darkenDisplayToggle() const { return m_darkenDisplay; }
    Stepper* graceStepper() const { return m_grace; }
    ThemedLabel* graceText() const { return m_graceText; }

    void refresh();

private:
    void change(const std::function<void(AwakeSettings&)>& apply);
    void applyLook();

    AwakeControls& m_controls;
    ThemedLabel* m_floorText;
    QSlider* m_floorSlider;
    SettingToggle* m_onlyOnPower;
    SettingToggle* m_darkenDisplay;
    ThemedLabel* m_graceText;
    Stepper* m_grace;
};

} // namespace tolm
