#pragma once

#include <QString>

class QMenu;
class QWidget;

namespace tolm {

class ShellModel;

// The account commands of the main window, built from the model's state when the menu opens: who is signed
// in, settings, lid-closed mode, help, a manual update check and sign-out. Shown as the profile picture's
// context menu and inside the profile page's "Account" menu.
class AccountActions {
public:
    // Replaces the menu's items.
    static void fill(QMenu& menu, ShellModel& model);
    // A menu of the actions as they are now, named for a screen reader; the caller owns it.
    static QMenu* menu(ShellModel& model, QWidget* parent);
    // The e-mail address, else the user's name, else "Tolm account".
    static QString identityTitle(const ShellModel& model);
};

} // namespace tolm
