/*
 * Works out enlarged frames for three title-bar buttons, taking the size from each one's bounds
 * and the position from its frame.
 */
#include "TolmMac/UI/Components/WindowChrome.h"

namespace tolm {

std::array<std::optional<QRectF>, 3>
WindowChrome::targetFrames(const std::array<std::optional<Button>, 3>& buttons) {
    std::array<std::optional<QRectF>, 3> frames;
    for (std::size_t index = 0; index < buttons.size(); ++index) {
        if (!buttons[index].has_value()) {
            continue;
        }
        const QRectF& bounds = buttons[index]->bounds;
        const QRectF& frame = buttons[index]->frame;
        const double width = bounds.width() * growth;
        const double height = bounds.height() * growth;
        // The slot number is the multiplier, so a missing button still counts. With bounds and
        // frames 14 wide, the new width is 17.5 and the third button moves right by 2 * 3.5 = 7.
        const double x = frame.left() + (width - frame.width()) * double(index);
        const double y = frame.center().y() - height * 0.5;
        frames[index] = QRectF(x, y, width, height);
    }
    return frames;
}

} // namespace tolm
