#pragma once

#include "TolmCore/AwakeMode.h"
#include "TolmCore/MacSession.h"
#include "TolmMac/App/AppPage.h"
#include "TolmMac/App/LinkState.h"
#include "TolmMac/UI/Components/Theme.h"

#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QHBoxLayout;
class QVBoxLayout;

namespace tolm {

class HomeFeed;
class LineLimitedLabel;
class MenuBarAwake;
class MenuBarCommands;
class StatusDot;
class SymbolView;
class ThemedLabel;
class TintedPanel;

// The menu-bar panel: this Mac's link, lid-closed mode with one-click controls, the first decisions that wait
// and the sessions at work, and the way to the main window or out. It keeps no state of its own.
class MenuBarPanel final : public QWidget {
    Q_OBJECT

public:
    MenuBarPanel(HomeFeed& feed, MenuBarAwake& awake, MenuBarCommands& commands, QWidget* parent = nullptr);

    static constexpr int panelWidth = 320;
    static constexpr int decisionsShownAtMost = 3;
    static constexpr int sessionsShownAtMost = 4;

    static QString statusText(const LinkState& link, bool signedIn);
    static Theme::Name linkColor(const LinkState& link);
    static QString subtitle(const MenuBarAwake& awake);
    // The busy sessions, in their order, at most four.
    static QList<MacSession> workingSessions(const QList<MacSession>& sessions);

Q_SIGNALS:
    // A control took the user elsewhere (the main window, or quitting); a popup holding the panel closes.
    void leaving();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeAwakeSection();
    QWidget* makeFooter();
    QAbstractButton* quick(const QString& title, const QString& description, std::function<void()> action);
    void renderStatus();
    void renderAwake();
    void renderDecisions();
    void renderSessions();
    void orderTabs();
    void start(AwakeMode mode, std::optional<double> duration);
    void showWindow(AppPage page);

    HomeFeed& m_feed;
    MenuBarAwake& m_awake;
    MenuBarCommands& m_commands;

    StatusDot* m_statusDot;
    ThemedLabel* m_statusText;
    QAbstractButton* m_openWindow;
    TintedPanel* m_awakeSection;
    SymbolView* m_moon;
    LineLimitedLabel* m_subtitle;
    QAbstractButton* m_turnOff;
    QWidget* m_offButtons;
    QWidget* m_timedButtons;
    QWidget* m_decisions;
    QVBoxLayout* m_decisionRows;
    QWidget* m_working;
    QVBoxLayout* m_workingRows;
    QAbstractButton* m_openTolm;
    QAbstractButton* m_quit;
};

} // namespace tolm
