/*
 * Builds the account menu from the shell model's state at the time of the call. menu() makes a new
 * QMenu, has fill() add the items, then applies the shared look to it and its submenu; fill() also
 * serves a menu that exists already, which it empties first. The wording is fixed while filling,
 * but each command reaches the model only when its item is triggered.
 */
#include "TolmMac/UI/Shell/AccountActions.h"

#include "TolmMac/UI/Components/MenuLook.h"
#include "TolmMac/UI/Shell/ShellModel.h"

#include <QMenu>
#include <QPointer>

namespace tolm {

namespace {

// The menu is the connection's context object, so the stored action cannot run once the menu has
// been destroyed.
QAction* addItem(QMenu& menu, const QString& objectName, const QString& title, std::function<void()> action) {
    QAction* item = menu.addAction(title);
    item->setObjectName(objectName);
    QObject::connect(item, &QAction::triggered, &menu, [action = std::move(action)] { action(); });
    return item;
}

} // namespace

QString AccountActions::identityTitle(const ShellModel& model) {
    const std::optional<AuthUser> user = model.user();
    if (!user) {
        return QStringLiteral("Tolm account");
    }
    // An absent and an empty e-mail are treated alike: both fall through to the display name.
    if (user->email && !user->email->isEmpty()) {
        return *user->email;
    }
    return user->displayName();
}

QMenu* AccountActions::menu(ShellModel& model, QWidget* parent) {
    auto* built = new QMenu(parent);
    built->setObjectName(QStringLiteral("accountActions"));
    built->setAccessibleName(QStringLiteral("Account"));
    fill(*built, model);
    MenuLook::follow(built);
    // The search finds only submenus that exist already, so this has to come after fill().
    for (QMenu* submenu : built->findChildren<QMenu*>()) {
        MenuLook::follow(submenu);
    }
    return built;
}

void AccountActions::fill(QMenu& menu, ShellModel& model) {
    menu.clear();
    // The items may outlast the model, so they hold a guarded pointer and do nothing once it is
    // gone. Since act() takes a plain function pointer, the lambdas given to it cannot capture;
    // the model comes as their argument.
    QPointer<ShellModel> target(&model);
    const auto act = [target](void (*call)(ShellModel&)) {
        return [target, call] {
            if (target) {
                call(*target);
            }
        };
    };

    menu.addSection(QString());
    QAction* identity = menu.addAction(identityTitle(model));
    identity->setObjectName(QStringLiteral("account.identity"));
    // Disabled because the entry is only a label and has no command behind it.
    identity->setEnabled(false);

    QAction* settings = addItem(menu, QStringLiteral("account.settings"), QStringLiteral("Settings"),
                                act([](ShellModel& shell) { shell.setPage(AppPage::settings); }));
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    // With the widget context the key answers only while the menu itself has the focus. Qt's CTRL
    // stands for the Command key on macOS.
    settings->setShortcutContext(Qt::WidgetShortcut);

    // Only the title is decided here. If the mode ends while the menu shows "Turn Off Lid-Closed
    // Mode", a click opens the lid-closed page instead.
    const QString lidTitle = model.awakeHolding() ? QStringLiteral("Turn Off Lid-Closed Mode")
                                                  : QStringLiteral("Lid-Closed Mode\u2026");
    addItem(menu, QStringLiteral("account.lidClosedMode"), lidTitle, act([](ShellModel& shell) {
                // The state may have changed while the menu was open.
                if (shell.awakeHolding()) {
                    shell.turnOffLidClosedMode();
                } else {
                    shell.setPage(AppPage::awake);
                }
            }));
    menu.addSeparator();

    QMenu* help = menu.addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("account.help"));
    help->menuAction()->setObjectName(QStringLiteral("account.helpMenu"));
    addItem(*help, QStringLiteral("account.howItWorks"), QStringLiteral("How Tolm for Mac Works"),
            act([](ShellModel& shell) { shell.openDownloadPage(); }));
    addItem(*help, QStringLiteral("account.contactSupport"), QStringLiteral("Contact Support"),
            act([](ShellModel& shell) { shell.contactSupport(); }));
    addItem(menu, QStringLiteral("account.checkForUpdates"), QStringLiteral("Check for Updates"),
            act([](ShellModel& shell) { shell.checkForUpdates(); }));
    menu.addSeparator();
    addItem(menu, QStringLiteral("account.signOut"), QStringLiteral("Sign Out"),
            act([](ShellModel& shell) { shell.signOut(); }));
}

} // namespace tolm
