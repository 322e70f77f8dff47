/*
 * Gives Qt accessibility interfaces for a few painted components, chosen by testing the object's
 * type and not the class name passed in. An object that matches none gets null, which leaves it to
 * other factories or to Qt's own reading.
 */
#include "TolmMac/UI/Components/ComponentAccessibility.h"

#include "TolmMac/UI/Components/Avatar.h"
#include "TolmMac/UI/Components/LaunchSplashAccessible.h"
#include "TolmMac/UI/Components/LaunchSplashView.h"
#include "TolmMac/UI/Components/ProviderGlyph.h"
#include "TolmMac/UI/Components/StatePill.h"

#include <QAccessibleWidget>

#include <mutex>

namespace tolm::ComponentAccessibility {

namespace {

QAccessibleInterface* interfaceOf(const QString&, QObject* object) {
    if (auto* splash = qobject_cast<LaunchSplashView*>(object)) {
        return new LaunchSplashAccessible(splash);
    }
    if (qobject_cast<Avatar*>(object) != nullptr || qobject_cast<ProviderGlyph*>(object) != nullptr) {
        // The static cast relies on the types tested above being widgets, so a type added to this
        // test must be one too.
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
    }
    if (qobject_cast<StatePill*>(object) != nullptr) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::StaticText);
    }
    return nullptr;
}

} // namespace

void install() {
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(interfaceOf); });
}

} // namespace tolm::ComponentAccessibility
