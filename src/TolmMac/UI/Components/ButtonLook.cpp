/*
 * Maps a button's kind, size and state to the measures and theme colour names it is painted with,
 * without touching a widget. Fields that a case leaves alone keep the defaults of the struct, such
 * as no fill, no border, or a corner radius of zero for a capsule.
 */
#include "TolmMac/UI/Components/ButtonLook.h"

namespace tolm {

namespace {

constexpr double disabledOpacity = 0.45;

} // namespace

ButtonLook ButtonLook::of(ButtonKind kind, bool large, bool enabled, bool pressed, bool hovering,
                          bool small) {
    ButtonLook look;
    switch (kind) {
    case ButtonKind::primary:
    case ButtonKind::secondary:
        // Large wins when both large and small are set.
        look.fontPixelSize = large ? 15 : small ? 12 : 13;
        look.horizontalPadding = large ? 22 : small ? 10 : 14;
        look.minimumHeight = large ? 44 : small ? 24 : 32;
        look.opacity = enabled ? 1.0 : disabledOpacity;
        if (kind == ButtonKind::primary) {
            look.foreground = Theme::Name::onPrimary;
            look.fill = Theme::Name::primaryFill;
            look.fillOpacity = pressed ? 0.8 : 1.0;
        } else {
            look.foreground = Theme::Name::ink;
            if (pressed) {
                look.fill = Theme::Name::selection;
            }
            look.border = Theme::Name::strongLine;
        }
        break;
    case ButtonKind::quiet:
        // This kind has one fixed size and reads neither large, small nor enabled, so its opacity
        // stays at 1.
        look.fontPixelSize = 13;
        look.horizontalPadding = 10;
        look.minimumHeight = 28;
        look.cornerRadius = 8;
        look.foreground = Theme::Name::ink;
        // Pressed is tested before hovering, since a button held down with the pointer is usually
        // hovered as well.
        if (pressed) {
            look.fill = Theme::Name::selection;
        } else if (hovering) {
            look.fill = Theme::Name::hover;
        }
        break;
    }
    return look;
}

} // namespace tolm
