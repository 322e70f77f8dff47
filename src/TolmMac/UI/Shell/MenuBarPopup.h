#pragma once

#include <QElapsedTimer>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

namespace tolm {

class MenuBarPanel;

// The frameless popup that holds the menu-bar panel next to the tray icon (under the cursor where the desktop
// does not say where the icon is). It closes on Escape, when it loses focus, and when the panel leads away.
class MenuBarPopup final : public QWidget {
    Q_OBJECT

public:
    explicit MenuBarPopup(MenuBarPanel* panel, QWidget* parent = nullptr);

    static constexpr int gap = 6;

    // A popup where the desktop lets a window place itself beside the icon; a frameless tool window where it
    // does not (Wayland gives an unparented popup nowhere to go).
    static Qt::WindowFlags windowFlags(const QString& platformName);

    // Where the popup's top-left corner goes: centred on the icon, below it in the upper half of the screen
    // and above it in the lower half; at the cursor without an icon; always inside the available area.
    static QPoint placement(const QRect& icon, const QPoint& cursor, const QSize& size,
                            const QRect& available);

    MenuBarPanel* panel() const { return m_panel; }
    // Shows the popup beside the icon, or hides it when it is open.
    void toggle(const QRect& icon);
    void popUp(const QRect& icon);
    // Closes the popup on the user's word, so that the icon opens it again at once.
    void dismiss();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    MenuBarPanel* m_panel;
    // A click on the icon that closed the popup by taking its focus must not open it again at once.
    QElapsedTimer m_hidden;
};

} // namespace tolm
