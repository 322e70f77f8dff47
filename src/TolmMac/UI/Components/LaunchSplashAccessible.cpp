/*
 * Offers a single action and matches requests against the same `skipAction` string it lists, so
 * any other name does nothing and has no key binding.
 */
#include "TolmMac/UI/Components/LaunchSplashAccessible.h"

#include "TolmMac/UI/Components/LaunchSplashView.h"

namespace tolm {

const QString LaunchSplashAccessible::skipAction = QStringLiteral("Skip animation");

LaunchSplashAccessible::LaunchSplashAccessible(LaunchSplashView* splash)
    : QAccessibleWidget(splash, QAccessible::Animation) {}

QStringList LaunchSplashAccessible::actionNames() const {
    return {skipAction};
}

void LaunchSplashAccessible::doAction(const QString& actionName) {
    if (actionName == skipAction) {
        // The cast holds because the constructor accepts only a `LaunchSplashView`.
        static_cast<LaunchSplashView*>(widget())->skip();
    }
}

QStringList LaunchSplashAccessible::keyBindingsForAction(const QString& actionName) const {
    return actionName == skipAction ? QStringList{QStringLiteral("Escape")} : QStringList{};
}

} // namespace tolm
