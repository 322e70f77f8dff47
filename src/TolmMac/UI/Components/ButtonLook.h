#pragma once

#include "TolmMac/UI/Components/Theme.h"

#include <QFont>

#include <optional>

namespace tolm {

enum class ButtonKind { primary, secondary, quiet };

// What a button of one style looks like in one state; the buttons paint exactly this.
struct ButtonLook {
    double fontPixelSize = 13;
    QFont::Weight weight = QFont::Medium;
    double horizontalPadding = 14;
    double minimumHeight = 32;
    Theme::Name foreground = Theme::Name::ink;
    std::optional<Theme::Name> fill;
    double fillOpacity = 1;
    std::optional<Theme::Name> border;
    // Opacity of the whole button.
    double opacity = 1;
    // A capsule, or a rounded rectangle of this radius when the radius is above zero.
    double cornerRadius = 0;

    // small is the compact size of a crowded panel; it applies to the filled and outlined styles only.
    static ButtonLook of(ButtonKind kind, bool large, bool enabled, bool pressed, bool hovering,
                         bool small = false);
};

} // namespace tolm
