/*
 * Builds a page's icon as a path on a 24-unit grid and maps it to the caller's rectangle. Both
 * public methods choose a grid path by page and pass it through toRect last, so the coordinates
 * and stroke widths in the helpers are grid units. The outline form holds bare lines, while the
 * solid form converts its line work into areas with strokeOutline and lets even-odd filling cut
 * the details out of the body.
 */
#include "TolmMac/UI/Components/NavigationGlyph.h"

#include <QPainterPathStroker>
#include <QTransform>

namespace tolm {

namespace {

// QTransform applies the later call first, so a point is scaled and then moved: with a 48 by 48
// rectangle at (10, 20), grid point (12, 12) lands on (34, 44). The axes scale separately, so a
// rectangle that is not square stretches the glyph. The fill rule is carried over because the
// solid form's cut-outs depend on it.
QPainterPath toRect(const QPainterPath& grid, const QRectF& rect) {
    QTransform transform;
    transform.translate(rect.left(), rect.top());
    transform.scale(rect.width() / 24.0, rect.height() / 24.0);
    QPainterPath mapped = transform.map(grid);
    mapped.setFillRule(grid.fillRule());
    return mapped;
}

QPainterPath roundedRect(double x, double y, double width, double height, double radius) {
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, width, height), radius, radius);
    return path;
}

// Both forms share this shape. The line across at y 9.5 is a separate open subpath: it shows when
// stroked but encloses no area when filled, which is why solidGrid adds its own stroked detail
// there.
QPainterPath projectsGrid() {
    QPainterPath path;
    path.moveTo(3, 8);
    path.lineTo(3, 6.5);
    path.quadTo(3, 4, 5.5, 4);
    path.lineTo(9, 4);
    path.lineTo(11.5, 6.5);
    path.lineTo(18.5, 6.5);
    path.quadTo(21, 6.5, 21, 9);
    path.lineTo(21, 17.5);
    path.quadTo(21, 20, 18.5, 20);
    path.lineTo(5.5, 20);
    path.quadTo(3, 20, 3, 17.5);
    path.closeSubpath();
    path.moveTo(3, 9.5);
    path.lineTo(21, 9.5);
    return path;
}

QPainterPath outlineGrid(NavigationGlyph::Page page) {
    QPainterPath path;
    switch (page) {
    case NavigationGlyph::Page::sessions:
        path.addPath(roundedRect(3, 6, 16, 14, 2.5));
        // Each moveTo starts a new subpath, so the rear edge, the chevron and the dash are stroked
        // apart from the front rectangle and from each other.
        path.moveTo(7, 3);
        path.lineTo(18, 3);
        path.quadTo(21, 3, 21, 6);
        path.lineTo(21, 15);
        path.moveTo(7, 10);
        path.lineTo(9.5, 12.5);
        path.lineTo(7, 15);
        path.moveTo(12, 15);
        path.lineTo(15, 15);
        break;
    case NavigationGlyph::Page::projects:
        path = projectsGrid();
        break;
    case NavigationGlyph::Page::awake:
        path.moveTo(4.5, 16);
        path.lineTo(4.5, 6);
        path.quadTo(4.5, 4, 6.5, 4);
        path.lineTo(17.5, 4);
        path.quadTo(19.5, 4, 19.5, 6);
        path.lineTo(19.5, 16);
        path.moveTo(2.5, 17);
        path.lineTo(21.5, 17);
        path.lineTo(20, 19.5);
        path.lineTo(4, 19.5);
        path.closeSubpath();
        break;
    case NavigationGlyph::Page::home:
    case NavigationGlyph::Page::profile:
    case NavigationGlyph::Page::settings:
        break;
    }
    return path;
}

// Turns a line into the area that a 1.5-unit pen would cover. Simplifying merges overlapping parts
// of the stroke, which would otherwise become holes under the even-odd rule.
QPainterPath strokeOutline(const QPainterPath& line, Qt::PenJoinStyle join) {
    QPainterPathStroker stroker;
    stroker.setWidth(1.5);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(join);
    stroker.setMiterLimit(10);
    return stroker.createStroke(line).simplified();
}

QPainterPath solidGrid(NavigationGlyph::Page page) {
    QPainterPath body;
    QPainterPath details;
    switch (page) {
    case NavigationGlyph::Page::sessions: {
        body.addPath(roundedRect(2.3, 5.5, 17.4, 15.2, 3));
        QPainterPath back;
        back.moveTo(7, 2.5);
        back.lineTo(18, 2.5);
        back.quadTo(22, 2.5, 22, 6);
        back.lineTo(22, 15);
        // The stroked rear edge must stay clear of the front rectangle: its vertical part starts
        // at x 21.25 and the rectangle ends at 19.7. Any overlap would be left unfilled.
        body.addPath(strokeOutline(back, Qt::MiterJoin));
        details.moveTo(7, 10);
        details.lineTo(9.5, 12.5);
        details.lineTo(7, 15);
        details.moveTo(12, 15);
        details.lineTo(15, 15);
        break;
    }
    case NavigationGlyph::Page::projects:
        body = projectsGrid();
        // Half a pen width of round cap is added at both ends, so the cut runs from x 4.25 to
        // 19.75 and stays inside the body, which spans 3 to 21.
        details.moveTo(5, 9.5);
        details.lineTo(19, 9.5);
        break;
    case NavigationGlyph::Page::awake:
        body.addPath(roundedRect(3.8, 3.3, 16.4, 12.7, 2.5));
        body.moveTo(2, 17);
        body.lineTo(22, 17);
        body.lineTo(20, 20.2);
        body.lineTo(4, 20.2);
        body.closeSubpath();
        break;
    case NavigationGlyph::Page::home:
    case NavigationGlyph::Page::profile:
    case NavigationGlyph::Page::settings:
        break;
    }
    if (!details.isEmpty()) {
        body.addPath(strokeOutline(details, Qt::RoundJoin));
    }
    // A point in a detail lies inside two shapes, the body and the stroke, so even-odd leaves it
    // empty. In the sessions glyph (13.5, 15) is such a point. Winding fill could paint the
    // details over.
    body.setFillRule(Qt::OddEvenFill);
    return body;
}

} // namespace

QPainterPath NavigationGlyph::outline(Page page, const QRectF& rect) {
    return toRect(outlineGrid(page), rect);
}

QPainterPath NavigationGlyph::solid(Page page, const QRectF& rect) {
    return toRect(solidGrid(page), rect);
}

} // namespace tolm
