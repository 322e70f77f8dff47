#pragma once

#include "TolmCore/AwakeMode.h"
#include "TolmCore/Timer.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;

namespace tolm {

class AwakeControls;
class HelperCard;
class LimitsCard;
class MenuPicker;
class QuietButton;
class SafetySheet;
class StatusStrip;
class StyledButton;
class SymbolView;
class ThemedLabel;
class TimerFactory;

// The page of lid-closed mode: what it does, whether the machine is kept awake and why not, how long it
// stays awake, and its automatic limits. Before the mode first starts it registers the helper when needed
// and has the user accept the safety notice once. Every change goes to the controls; the page keeps only
// its own choices.
class AwakePage final : public QWidget {
    Q_OBJECT

public:
    // The timers count the time left down while the page shows it.
    AwakePage(AwakeControls& controls, TimerFactory& timers, QWidget* parent = nullptr);

    AwakeMode selectedMode() const { return m_selectedMode; }
    double selectedDuration() const { return m_selectedDuration; }
    AwakeMode displayedMode() const;
    bool showingSafety() const;
    SafetySheet* safetySheet() const;
    bool limitsExpanded() const { return m_expanded; }
    void setLimitsExpanded(bool expanded);

    // A pick on one of the pickers: prepares the next start while the mode is off, switches at once while on.
    void choose(AwakeMode mode, std::optional<double> duration);
    void start(AwakeMode mode, std::optional<double> duration);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* header();
    QWidget* howItWorks();
    QWidget* controlCard();
    QWidget* limitsSection();
    void refresh();
    void scheduleCountdown();
    void mainButtonClicked();
    void modePicked(AwakeMode mode);
    void confirmSafety();
    void closeSafety();
    void openHelperGuide();

    AwakeControls& m_controls;
    TimerFactory& m_timers;
    std::unique_ptr<Timer> m_countdown;
    AwakeMode m_selectedMode = AwakeMode::whileTasksRun;
    double m_selectedDuration = 3600;
    std::optional<AwakeMode> m_confirmingMode;
    std::optional<double> m_confirmingDuration;
    bool m_expanded = false;
    std::optional<QString> m_checkFailure;

    SymbolView* m_statusIcon = nullptr;
    QWidget* m_statusIconCircle = nullptr;
    ThemedLabel* m_title = nullptr;
    ThemedLabel* m_subtitle = nullptr;
    ThemedLabel* m_remaining = nullptr;
    StyledButton* m_turnOn = nullptr;
    StyledButton* m_turnOff = nullptr;
    MenuPicker* m_modePicker = nullptr;
    QWidget* m_durationRow = nullptr;
    QuietButton* m_addHour = nullptr;
    MenuPicker* m_durationPicker = nullptr;
    ThemedLabel* m_explanation = nullptr;
    ThemedLabel* m_permissionNote = nullptr;
    ThemedLabel* m_errorText = nullptr;
    HelperCard* m_helperCard = nullptr;
    QuietButton* m_disclosure = nullptr;
    QWidget* m_limits = nullptr;
    StatusStrip* m_statusStrip = nullptr;
    LimitsCard* m_limitsCard = nullptr;
    QPointer<SafetySheet> m_safety;
};

} // namespace tolm
