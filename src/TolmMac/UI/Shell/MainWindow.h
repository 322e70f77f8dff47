#pragma once

#include "TolmMac/App/AppPage.h"

#include <QMainWindow>

class QAction;

namespace tolm {

class Clock;
class RootView;
class ShellModel;
class ShellPages;
class TimerFactory;

// The window "main": the root view under the application's menus ("Tolm" with Settings and Quit, and "Go"
// with the chat search, the four pages and Refresh). Closing it only hides it; the application stays in
// the tray.
class MainWindow final : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int defaultWidth = 1220;
    static constexpr int defaultHeight = 800;

    MainWindow(ShellModel& model, ShellPages& pages, const Clock& clock, TimerFactory& timers,
               QWidget* parent = nullptr);

    RootView* rootView() const { return m_root; }
    // By object name: "command.settings", "command.quit", "go.searchChats", "go.home", "go.sessions",
    // "go.projects", "go.awake", "go.refresh".
    QAction* command(const QString& name) const;
    // Shows, raises and activates the window.
    void present();

Q_SIGNALS:
    void quitRequested();
    // The window's content came on screen or left it.
    void visibilityChanged(bool visible);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildMenus();
    QAction* addCommand(QMenu* menu, const QString& name, const QString& title, const QKeySequence& shortcut);
    void followSearchAvailability();

    ShellModel& m_model;
    RootView* m_root;
    QAction* m_searchChats = nullptr;
};

} // namespace tolm
