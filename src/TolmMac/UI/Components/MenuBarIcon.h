#pragma once

#include <QColor>
#include <QImage>

namespace tolm {

// The menu-bar (tray) icon: the brand mark in 18 by 16 points, with a dot at the top right when something
// waits. Linux trays do not tint template images, so the caller names the colour.
class MenuBarIcon {
public:
    static constexpr int width = 18;
    static constexpr int height = 16;

    static QImage image(bool badge, const QColor& color = Qt::black, qreal devicePixelRatio = 1);
};

} // namespace tolm
