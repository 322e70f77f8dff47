#pragma once

#include <QPainterPath>
#include <QRectF>

namespace tolm {

// The icon rail's page glyphs, drawn on a 24-unit grid and stretched to the rectangle: the outline form (to
// be stroked) for a page that is not shown, the solid form (to be filled even-odd) for the page shown. Pages
// the rail draws otherwise (home, profile, settings) give an empty path.
class NavigationGlyph {
public:
    enum class Page { home, sessions, projects, awake, profile, settings };

    static QPainterPath outline(Page page, const QRectF& rect);
    static QPainterPath solid(Page page, const QRectF& rect);
};

} // namespace tolm
