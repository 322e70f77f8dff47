#pragma once

#include <QPainterPath>

namespace tolm {

// The line icons of the chat controls, drawn on a 24 by 24 grid.
class ChatControlGlyph {
public:
    enum class Kind { sidebar, newChat, search };

    // The glyph's path on the grid.
    static QPainterPath path(Kind kind);
    // Strokes the glyph stretched to the frame, 1.5 wide with round caps and joins.
    static void paint(QPainter& painter, Kind kind, const QRectF& frame, const QColor& color);
};

} // namespace tolm
