#pragma once

#include <QFont>

namespace tolm {

// The measures and fonts of a message's code blocks.
namespace ChatCodeStyle {

inline constexpr double cornerRadius = 12;
inline constexpr int padding = 16;
inline constexpr int captionGap = 12;
inline constexpr int scrollBarHeight = 8;
inline constexpr int scrollBarGap = 4;
inline constexpr double codeSize = 13;
inline constexpr double captionSize = 11;

QFont codeFont();
QFont captionFont();

} // namespace ChatCodeStyle

} // namespace tolm
