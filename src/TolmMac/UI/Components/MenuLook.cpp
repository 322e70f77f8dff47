/*
 * Copies the menu's palette, overrides a set of roles with theme colours and sets it back, each
 * time Theme::bind runs the function. Roles not named here keep the menu's own values.
 */
#include "TolmMac/UI/Components/MenuLook.h"

#include "TolmMac/UI/Components/Theme.h"

#include <QMenu>
#include <QPalette>

namespace tolm::MenuLook {

void follow(QMenu* menu) {
    Theme::bind(menu, [menu] {
        QPalette palette = menu->palette();
        // Active and inactive get the same colours, so the menu does not change its look when its
        // window loses activation.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Window, Theme::raised());
            palette.setColor(group, QPalette::Base, Theme::raised());
            palette.setColor(group, QPalette::Button, Theme::raised());
            palette.setColor(group, QPalette::WindowText, Theme::ink());
            palette.setColor(group, QPalette::Text, Theme::ink());
            palette.setColor(group, QPalette::ButtonText, Theme::ink());
            palette.setColor(group, QPalette::Highlight, Theme::selection());
            palette.setColor(group, QPalette::HighlightedText, Theme::ink());
        }
        palette.setColor(QPalette::Disabled, QPalette::Window, Theme::raised());
        palette.setColor(QPalette::Disabled, QPalette::WindowText, Theme::tertiary());
        palette.setColor(QPalette::Disabled, QPalette::Text, Theme::tertiary());
        palette.setColor(QPalette::Disabled, QPalette::ButtonText, Theme::tertiary());
        // Set without a group, these colours apply to active, inactive and disabled alike; styles
        // draw frames and separators with such roles.
        for (const QPalette::ColorRole role : {QPalette::Mid, QPalette::Dark, QPalette::Shadow}) {
            palette.setColor(role, Theme::strongLine());
        }
        palette.setColor(QPalette::Light, Theme::raised());
        menu->setPalette(palette);
    });
}

} // namespace tolm::MenuLook
