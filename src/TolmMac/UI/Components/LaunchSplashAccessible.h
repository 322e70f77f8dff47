#pragma once

#include <QAccessibleWidget>

namespace tolm {

class LaunchSplashView;

// What assistive technology reads of the launch splash: one element, "Opening Tolm", whose only action,
// "Skip animation", ends the splash at once, as Escape does.
class LaunchSplashAccessible final : public QAccessibleWidget {
public:
    static const QString skipAction;

    explicit LaunchSplashAccessible(LaunchSplashView* splash);

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;
};

} // namespace tolm
