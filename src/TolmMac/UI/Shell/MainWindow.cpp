/*
 * Puts the root view in a window with two menus and turns menu choices into calls on the shell
 * model or into a signal. The constructor makes the view first, then the menus, then hands the
 * menu bar's colours to the theme. Page, search and refresh commands act on the model, while
 * quitting is only passed on as quitRequested. In the other direction, the model's user and
 * onboarding signals decide whether the chat search can be chosen. Show and hide events become
 * visibilityChanged.
 */
#include "TolmMac/UI/Shell/MainWindow.h"

#include "TolmMac/UI/Components/MenuLook.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Shell/RootView.h"
#include "TolmMac/UI/Shell/ShellModel.h"

#include <QCloseEvent>
#include <QMenuBar>

namespace tolm {

MainWindow::MainWindow(ShellModel& model, ShellPages& pages, const Clock& clock, TimerFactory& timers,
                       QWidget* parent)
    : QMainWindow(parent)
    , m_model(model)
    , m_root(new RootView(model, pages, clock, timers, this)) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Tolm"));
    setCentralWidget(m_root);
    resize(defaultWidth, defaultHeight);
    buildMenus();
    // The colours are read inside the function, so each run takes what Theme gives at that moment.
    // It starts from the bar's present palette, so roles not named here keep their values.
    Theme::bind(this, [this] {
        QPalette palette = menuBar()->palette();
        palette.setColor(QPalette::Window, Theme::sidebar());
        // The bar fills with its button colour.
        palette.setColor(QPalette::Button, Theme::sidebar());
        palette.setColor(QPalette::WindowText, Theme::ink());
        palette.setColor(QPalette::ButtonText, Theme::ink());
        menuBar()->setPalette(palette);
        menuBar()->setAutoFillBackground(true);
    });
}

// The menu owns the action, and command() later finds it by the name set here, so each name must
// be unique within the window.
QAction* MainWindow::addCommand(QMenu* menu, const QString& name, const QString& title,
                                const QKeySequence& shortcut) {
    QAction* action = menu->addAction(title);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    // The shortcuts work wherever focus is in the window, also under the search panel.
    action->setShortcutContext(Qt::WindowShortcut);
    // The window holds the action as well as the menu, which ties the shortcut to the window
    // itself.
    addAction(action);
    return action;
}

void MainWindow::buildMenus() {
    QMenu* application = menuBar()->addMenu(QStringLiteral("&Tolm"));
    application->setObjectName(QStringLiteral("applicationMenu"));
    MenuLook::follow(application);
    QAction* settings = addCommand(application, QStringLiteral("command.settings"),
                                   QStringLiteral("Settings\u2026"), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    connect(settings, &QAction::triggered, this, [this] {
        // The search panel is put away before the page changes, so Settings does not open beneath
        // it.
        m_model.setShowingChatSearch(false);
        m_model.setPage(AppPage::settings);
    });
    application->addSeparator();
    QAction* close = addCommand(application, QStringLiteral("command.closeWindow"),
                                QStringLiteral("Close Window"), QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(close, &QAction::triggered, this, &QWidget::close);
    QAction* quit = addCommand(application, QStringLiteral("command.quit"), QStringLiteral("Quit Tolm"),
                               QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Nothing quits here; whoever listens to the signal decides when and how the application ends.
    connect(quit, &QAction::triggered, this, &MainWindow::quitRequested);

    QMenu* go = menuBar()->addMenu(QStringLiteral("&Go"));
    go->setObjectName(QStringLiteral("goMenu"));
    MenuLook::follow(go);
    m_searchChats = addCommand(go, QStringLiteral("go.searchChats"), QStringLiteral("Search Chats\u2026"),
                               QKeySequence(Qt::CTRL | Qt::Key_K));
    connect(m_searchChats, &QAction::triggered, this, [this] { m_model.setShowingChatSearch(true); });
    go->addSeparator();
    const QList<std::tuple<AppPage, QString, QString, Qt::Key>> pages = {
        {AppPage::home, QStringLiteral("go.home"), QStringLiteral("Home"), Qt::Key_1},
        {AppPage::sessions, QStringLiteral("go.sessions"), QStringLiteral("Sessions"), Qt::Key_2},
        {AppPage::projects, QStringLiteral("go.projects"), QStringLiteral("Projects"), Qt::Key_3},
        {AppPage::awake, QStringLiteral("go.awake"), QStringLiteral("Lid-Closed Mode"), Qt::Key_4},
    };
    for (const auto& [page, name, title, key] : pages) {
        QAction* action = addCommand(go, name, title, QKeySequence(Qt::CTRL | key));
        // The page is captured by value because the table is gone once this method returns.
        connect(action, &QAction::triggered, this, [this, page] { m_model.setPage(page); });
    }
    go->addSeparator();
    QAction* refresh = addCommand(go, QStringLiteral("go.refresh"), QStringLiteral("Refresh"),
                                  QKeySequence(Qt::CTRL | Qt::Key_R));
    connect(refresh, &QAction::triggered, &m_model, &ShellModel::refresh);

    connect(&m_model, &ShellModel::userChanged, this, &MainWindow::followSearchAvailability);
    connect(&m_model, &ShellModel::needsOnboardingChanged, this, &MainWindow::followSearchAvailability);
    // The signals report later changes only, so the starting state is set by hand. This needs
    // m_searchChats, which was made above.
    followSearchAvailability();
}

void MainWindow::followSearchAvailability() {
    // Search needs both a signed-in user and finished onboarding. Disabling the action also
    // silences its shortcut.
    m_searchChats->setEnabled(m_model.user().has_value() && !m_model.needsOnboarding());
}

// Searches the whole tree below the window, since the actions are children of their menus. The
// result is null when no action has the name.
QAction* MainWindow::command(const QString& name) const {
    return findChild<QAction*>(name);
}

void MainWindow::present() {
    // A plain show() would leave a minimized window minimized. showNormal() is kept for that case
    // because it would also undo a maximized or full-screen state.
    if (isMinimized()) {
        showNormal();
    } else {
        show();
    }
    raise();
    activateWindow();
}

// Accepting the event lets Qt hide the window, which leads on to hideEvent and its signal.
void MainWindow::closeEvent(QCloseEvent* event) {
    // The application lives on in the tray.
    event->accept();
}

void MainWindow::showEvent(QShowEvent* event) {
    // Activation would focus the first control and ring it before the keyboard was touched; the window's
    // content holds focus instead, and the first Tab goes on from there.
    if (focusWidget() == nullptr) {
        // This happens only when no widget in the window has held focus yet; on a later show, the
        // earlier focus stays where it was.
        m_root->setFocus(Qt::OtherFocusReason);
    }
    QMainWindow::showEvent(event);
    Q_EMIT visibilityChanged(true);
}

void MainWindow::hideEvent(QHideEvent* event) {
    // The base class goes first, so listeners hear of the change after Qt's own handling. Qt also
    // sends hide and show events when the window is minimized and restored.
    QMainWindow::hideEvent(event);
    Q_EMIT visibilityChanged(false);
}

} // namespace tolm
