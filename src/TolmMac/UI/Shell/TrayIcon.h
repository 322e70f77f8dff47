#pragma once

#include <QObject>

class QMenu;
class QSystemTrayIcon;

namespace tolm {

class ShellModel;

// The application's place in the desktop's tray, standing in for the menu bar: the mark with a dot while
// lid-closed mode holds or decisions wait; a click asks for the menu-bar panel, a double click shows the
// window, its menu opens pages and quits.
class TrayIcon final : public QObject {
    Q_OBJECT

public:
    explicit TrayIcon(ShellModel& model, QObject* parent = nullptr);
    ~TrayIcon() override;

    // The hold is read first; the decisions only when nothing holds.
    static bool badge(const ShellModel& model);
    bool showsBadge() const { return m_badge; }
    QSystemTrayIcon* icon() const { return m_icon; }
    QMenu* menu() const { return m_menu; }

    void show();

Q_SIGNALS:
    void panelRequested();
    void showWindowRequested();
    void quitRequested();

private:
    void refresh();

    ShellModel& m_model;
    QMenu* m_menu;
    QSystemTrayIcon* m_icon;
    bool m_badge = false;
};

} // namespace tolm
