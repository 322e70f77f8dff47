/*
 * Shows one panel in a borderless window beside the tray icon and hides it again. A click on the
 * icon enters through toggle(), which closes an open popup or goes on to popUp(), where it is
 * sized, placed, shown and focused in that order. Each way of closing ends in hide(), so
 * hideEvent() starts the m_hidden timer, and dismiss() then clears it. toggle() reads that timer
 * to tell the click that has just closed the popup from a new one.
 */
#include "TolmMac/UI/Shell/MenuBarPopup.h"

#include "TolmMac/UI/Components/ApplicationAccessible.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Shell/MenuBarPanel.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace tolm {

MenuBarPopup::MenuBarPopup(MenuBarPanel* panel, QWidget* parent)
    : QWidget(parent, windowFlags(QGuiApplication::platformName()))
    , m_panel(panel) {
    ApplicationAccessible::install();
    setObjectName(QStringLiteral("menuBarPopup"));
    setAccessibleName(QStringLiteral("Tolm"));
    auto* layout = new QVBoxLayout(this);
    // A hairline border around the panel.
    layout->setContentsMargins(1, 1, 1, 1);
    // The window keeps to the layout's size hint, so it grows and shrinks with the panel.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The popup owns the panel from here on; it must not be null.
    panel->setParent(this);
    layout->addWidget(panel);
    connect(panel, &MenuBarPanel::leaving, this, &MenuBarPopup::dismiss);
    Theme::bind(this, [this] { update(); });
}

QPoint MenuBarPopup::placement(const QRect& icon, const QPoint& cursor, const QSize& size,
                               const QRect& available) {
    QPoint corner;
    if (icon.isValid() && !icon.isEmpty()) {
        // An icon at the top with y 0 and height 24 has bottom() 23, its last row, so the popup
        // starts at 23 + 1 + 6 = 30.
        const bool below = icon.center().y() < available.center().y();
        corner = QPoint(icon.center().x() - size.width() / 2,
                        below ? icon.bottom() + 1 + gap : icon.top() - gap - size.height());
    } else {
        const bool below = cursor.y() + gap + size.height() <= available.bottom() + 1;
        corner = QPoint(cursor.x() - size.width() / 2,
                        below ? cursor.y() + gap : cursor.y() - gap - size.height());
    }
    // std::clamp needs low <= high. A popup wider than the screen would break that, so the limit
    // falls back to the left edge.
    const int right = std::max(available.left(), available.right() + 1 - size.width());
    const int bottom = std::max(available.top(), available.bottom() + 1 - size.height());
    return QPoint(std::clamp(corner.x(), available.left(), right),
                  std::clamp(corner.y(), available.top(), bottom));
}

Qt::WindowFlags MenuBarPopup::windowFlags(const QString& platformName) {
    const Qt::WindowFlags frameless = Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint;
    if (platformName.startsWith(QStringLiteral("wayland"))) {
        return Qt::Tool | Qt::WindowStaysOnTopHint | frameless;
    }
    return Qt::Popup | frameless;
}

void MenuBarPopup::toggle(const QRect& icon) {
    if (isVisible()) {
        dismiss();
        return;
    }
    constexpr qint64 sameClickMilliseconds = 300;
    if (m_hidden.isValid() && m_hidden.elapsed() < sameClickMilliseconds) {
        return;
    }
    popUp(icon);
}

void MenuBarPopup::popUp(const QRect& icon) {
    // placement() works from size(), so the size must be settled first.
    adjustSize();
    const QPoint cursor = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(icon.isValid() && !icon.isEmpty() ? icon.center() : cursor);
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect(QPoint(0, 0), size());
    move(placement(icon, cursor, size(), available));
    show();
    raise();
    activateWindow();
    m_panel->setFocus(Qt::PopupFocusReason);
}

void MenuBarPopup::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MenuBarPopup::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow()) {
        // Not dismiss(): the timer must keep running, or the icon click that took the focus would
        // reopen the popup.
        hide();
    }
    QWidget::changeEvent(event);
}

void MenuBarPopup::dismiss() {
    hide();
    // Must follow hide(), which starts the timer through hideEvent().
    m_hidden.invalidate();
}

void MenuBarPopup::hideEvent(QHideEvent* event) {
    m_hidden.start();
    QWidget::hideEvent(event);
}

void MenuBarPopup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The panel covers all but the one-pixel margin, which is left showing as the border.
    painter.fillRect(rect(), Theme::strongLine());
}

} // namespace tolm
