/*
 * Builds the fonts shared by measuring and painting, so that heights match the drawn text.
 */
#include "TolmMac/UI/Chat/ChatCodeStyle.h"

#include "TolmMac/UI/Components/Fonts.h"

namespace tolm::ChatCodeStyle {

QFont codeFont() {
    return Fonts::code(codeSize);
}

QFont captionFont() {
    return Fonts::text(captionSize, QFont::Medium);
}

} // namespace tolm::ChatCodeStyle
