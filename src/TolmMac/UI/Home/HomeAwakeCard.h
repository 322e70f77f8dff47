#pragma once

#include "TolmCore/AwakeSettings.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace tolm {

class HomeAwake;
class HomeCommands;
class Switch;
class LineLimitedLabel;
class SymbolView;
class ThemedLabel;
class Timer;
class TimerFactory;

// The lid-closed mode card: whether the mode is on and, while a timed hold runs, how long it has left. The
// whole card opens the lid-closed page; its switch turns the mode off at once, or opens the page to turn
// it on.
class HomeAwakeCard final : public QWidget {
    Q_OBJECT

public:
    HomeAwakeCard(HomeAwake& awake, HomeCommands& commands, TimerFactory& timers, QWidget* parent = nullptr);
    ~HomeAwakeCard() override;

    static QString subtitle(const HomeAwake& awake);
    static QString subtitle(const AwakeSettings& settings, bool holding, std::optional<double> remaining);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    class FocusOverlay;

    void render();
    void switchClicked(bool on);
    // Renders again when the remaining time's words next change.
    void scheduleCountdown();

    HomeAwake& m_awake;
    HomeCommands& m_commands;
    TimerFactory& m_timers;
    SymbolView* m_symbol;
    Switch* m_switch;
    LineLimitedLabel* m_subtitle;
    FocusOverlay* m_overlay;
    std::unique_ptr<Timer> m_countdown;
};

} // namespace tolm
