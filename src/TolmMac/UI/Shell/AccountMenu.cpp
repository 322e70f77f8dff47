/*
 * Each click builds a fresh account menu and pops it up under the button without waiting for a
 * choice.
 */
#include "TolmMac/UI/Shell/AccountMenu.h"

#include "TolmMac/UI/Shell/AccountActions.h"

#include <QMenu>

namespace tolm {

AccountMenu::AccountMenu(ShellModel& model, QWidget* parent)
    : StyledButton(ButtonKind::secondary, false, QStringLiteral("Account"), parent)
    , m_model(model) {
    setObjectName(QStringLiteral("accountMenu"));
    setAccessibleName(QStringLiteral("Account"));
    setAccessibleDescription(QStringLiteral("Settings, lid-closed mode, help, updates and sign-out"));
    connect(this, &QAbstractButton::clicked, this, &AccountMenu::open);
}

void AccountMenu::open() {
    QMenu* menu = AccountActions::menu(m_model, this);
    // popup() returns at once, so the menu deletes itself on closing; otherwise each click would
    // leave one more child on the button.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Under the button, their trailing edges in line.
    const QSize size = menu->sizeHint();
    // A 220-wide menu under a 100-wide button starts at x = -120, so both end at x = 100.
    menu->popup(mapToGlobal(QPoint(width() - size.width(), height() + 4)));
}

} // namespace tolm
