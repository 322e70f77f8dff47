/*
 * Builds the tray icon and its menu, and redraws the icon when the model or the theme changes.
 * Clicks and menu entries mostly leave as signals for the owner to act on; the page entries also
 * set the page in the model. The picture is made anew on each refresh from the badge state, the
 * appearance and the screen's pixel ratio. The icon stays hidden until show is called.
 */
#include "TolmMac/UI/Shell/TrayIcon.h"

#include "TolmMac/UI/Components/MenuBarIcon.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Shell/PlaceholderPage.h"
#include "TolmMac/UI/Shell/ShellModel.h"

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>

namespace tolm {

TrayIcon::TrayIcon(ShellModel& model, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_menu(new QMenu())
    , m_icon(new QSystemTrayIcon(this)) {
    m_menu->setObjectName(QStringLiteral("trayMenu"));
    QAction* open = m_menu->addAction(QStringLiteral("Open Tolm"));
    open->setObjectName(QStringLiteral("tray.open"));
    connect(open, &QAction::triggered, this, &TrayIcon::showWindowRequested);
    m_menu->addSeparator();
    for (const AppPage page : {AppPage::home, AppPage::sessions, AppPage::projects, AppPage::awake}) {
        QAction* action = m_menu->addAction(PlaceholderPage::pageTitle(page));
        action->setObjectName(QStringLiteral("tray.") + AppPages::rawValue(page));
        // The page is set before the window is asked for, so the window comes up with the chosen
        // page already in the model.
        connect(action, &QAction::triggered, this, [this, page] {
            m_model.setPage(page);
            Q_EMIT showWindowRequested();
        });
    }
    m_menu->addSeparator();
    QAction* quit = m_menu->addAction(QStringLiteral("Quit Tolm"));
    quit->setObjectName(QStringLiteral("tray.quit"));
    connect(quit, &QAction::triggered, this, &TrayIcon::quitRequested);

    m_icon->setContextMenu(m_menu);
    m_icon->setToolTip(QStringLiteral("Tolm"));
    // Other reasons, such as the middle button or the request for the context menu, are ignored
    // here.
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) {
            Q_EMIT panelRequested();
        } else if (reason == QSystemTrayIcon::DoubleClick) {
            Q_EMIT showWindowRequested();
        }
    });
    connect(&model, &ShellModel::awakeChanged, this, &TrayIcon::refresh);
    connect(&model, &ShellModel::pendingDecisionsChanged, this, &TrayIcon::refresh);
    // The colour is fixed when the picture is drawn, so a change of theme needs a new picture.
    connect(&Theme::notifier(), &Theme::changed, this, &TrayIcon::refresh);
    // The signals report only later changes; this call draws the first picture.
    refresh();
}

TrayIcon::~TrayIcon() {
    delete m_menu;
}

// Either cause is enough: a hold with no decisions gives true, three decisions without a hold give
// true, and neither gives false.
bool TrayIcon::badge(const ShellModel& model) {
    if (model.awakeHolding()) {
        return true;
    }
    return model.pendingDecisionCount() > 0;
}

void TrayIcon::show() {
    m_icon->show();
}

void TrayIcon::refresh() {
    m_badge = badge(m_model);
    // Trays do not tint pictures; draw in a colour that reads on the desktop's panel.
    const QColor color =
        Theme::appearance() == Appearance::dark ? QColor(Qt::white) : QColor(0x1d, 0x1d, 0x1f);
    // Without a primary screen the ratio counts as 1. The picture is drawn at 2 or more in any
    // case: 1.25 becomes 2, while 3 stays 3.
    const qreal ratio =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1;
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(MenuBarIcon::image(m_badge, color, std::max<qreal>(ratio, 2))));
    m_icon->setIcon(icon);
}

} // namespace tolm
