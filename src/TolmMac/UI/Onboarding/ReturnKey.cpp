/*
 * Gives a button two window-wide shortcuts, one for Return and one for the keypad's Enter, which
 * Qt treats as different keys; the button owns both, so they go when it does.
 */
#include "TolmMac/UI/Onboarding/ReturnKey.h"

#include <QAbstractButton>
#include <QShortcut>

namespace tolm {

void bindReturnKey(QAbstractButton* button) {
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(QKeySequence(key), button);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, button, [button] {
            // The state is tested at each press, so a button can be bound while still hidden.
            if (button->isVisible() && button->isEnabled()) {
                button->click();
            }
        });
    }
}

} // namespace tolm
