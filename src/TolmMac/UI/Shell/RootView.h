#pragma once

#include "TolmMac/UI/Components/LaunchSplashView.h"
#include "TolmMac/UI/Components/TolmMarkView.h"
#include "TolmMac/UI/Shell/MainShell.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace tolm {

class Clock;
class ShellModel;
class ShellPages;
class TimerFactory;

// The main window's content, chosen from the model alone: the launch splash over everything until it has
// played; beneath it the waiting mark while the stored session is read, the first-run flow while it is
// needed (with the model's notice at its foot), and otherwise the main shell with the chat search panel
// over it while that is open. It closes the panel whenever the signed-in user changes.
class RootView final : public QWidget {
    Q_OBJECT

public:
    enum class Layer { restoring, onboarding, shell };

    static constexpr int minimumWidth = 980;
    static constexpr int minimumHeight = 640;

    RootView(ShellModel& model, ShellPages& pages, const Clock& clock, TimerFactory& timers,
             QWidget* parent = nullptr);
    ~RootView() override;

    Layer layer() const { return m_layer; }
    // Each is present only while it is shown.
    LaunchSplashView* splash() const { return m_splash; }
    TolmMarkView* restoringMark() const { return m_mark; }
    QWidget* onboarding() const { return m_onboarding; }
    MainShell* shell() const { return m_shell; }
    QWidget* chatSearch() const { return m_search; }
    // The group beneath the splash; inert while the splash plays.
    QWidget* content() const { return m_content; }
    // The notice over the first-run flow, while one is set there (the shell shows its own).
    NoticeToast* onboardingToast() const { return m_onboardingToast.data(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void apply();
    void applySplash();
    void applySearch();
    void followUser();
    void followNotice();
    void placeOnboardingToast();

    ShellModel& m_model;
    ShellPages& m_pages;
    const Clock& m_clock;
    TimerFactory& m_timers;
    QWidget* m_background;
    QWidget* m_content;
    Layer m_layer = Layer::restoring;
    QPointer<TolmMarkView> m_mark;
    QPointer<QWidget> m_onboarding;
    QPointer<MainShell> m_shell;
    QPointer<QWidget> m_search;
    // Where the keyboard was in the shell when the search panel opened; it goes back there on closing.
    QPointer<QWidget> m_focusBeforeSearch;
    QPointer<LaunchSplashView> m_splash;
    QPointer<NoticeToast> m_onboardingToast;
    std::optional<QString> m_userId;
};

} // namespace tolm
