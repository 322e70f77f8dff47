#pragma once

#include <QRectF>

#include <array>
#include <optional>

namespace tolm {

// Native window decorations are kept on Linux; this holds the rule by which the title-bar buttons would be
// enlarged, for a custom title bar.
class WindowChrome {
public:
    struct Button {
        QRectF bounds;
        QRectF frame;
    };

    static constexpr double growth = 1.25;

    // Close, minimise and zoom in that order; a missing button stays missing and the others keep their place
    // in the order. Each button grows about its vertical centre and moves right by the growth of the buttons
    // before it.
    static std::array<std::optional<QRectF>, 3>
    targetFrames(const std::array<std::optional<Button>, 3>& buttons);
};

} // namespace tolm
