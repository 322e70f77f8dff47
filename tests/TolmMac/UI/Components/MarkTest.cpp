#include "TolmMac/UI/Components/MenuBarIcon.h"
#include "TolmMac/UI/Components/NavigationGlyph.h"
#include "TolmMac/UI/Components/PathTools.h"
#include "TolmMac/UI/Components/TolmMarkGeometry.h"
#include "TolmMac/UI/Components/TolmMarkView.h"

#include <gtest/gtest.h>

namespace tolm {
namespace {

TEST(TolmMarkGeometryTest, RoundedOutlineTouchesTheDesignBox) {
    const QRectF bounds = TolmMarkGeometry::path(QRectF(0, 0, 214, 192)).boundingRect();
    EXPECT_NEAR(bounds.left(), 0, 0.01);
    EXPECT_NEAR(bounds.top(), 0, 0.01);
    EXPECT_NEAR(bounds.right(), 214, 0.01);
    EXPECT_NEAR(bounds.bottom(), 192, 0.01);
}

TEST(TolmMarkGeometryTest, WideRectangleCentresTheMark) {
    const QRectF bounds = TolmMarkGeometry::path(QRectF(10, 0, 428 + 100, 192 * 2)).boundingRect();
    EXPECT_NEAR(bounds.height(), 384, 0.05);
    EXPECT_NEAR(bounds.left() - 10, 50, 0.05);
    EXPECT_NEAR(10 + 528 - bounds.right(), 50, 0.05);
}

TEST(TolmMarkGeometryTest, OnePartKeepsItsPlaceInTheWholeMark) {
    const QRectF rect(0, 0, 107, 96);
    const QPainterPath lowerLeft = TolmMarkGeometry::path(rect, {1});
    EXPECT_EQ(lowerLeft.toSubpathPolygons().size(), 1);
    const QRectF bounds = lowerLeft.boundingRect();
    EXPECT_NEAR(bounds.left(), 0, 0.01);
    EXPECT_NEAR(bounds.bottom(), 96, 0.01);
    EXPECT_LT(bounds.right(), 60);
    EXPECT_TRUE(TolmMarkGeometry::path(rect, {}).isEmpty());
    EXPECT_TRUE(TolmMarkGeometry::path(rect, {3, -1}).isEmpty());
}

TEST(PathToolsTest, TangentArcMeetsBothLinesAtTheRadius) {
    QPainterPath path;
    path.moveTo(0, 0);
    PathTools::addTangentArc(path, QPointF(10, 0), QPointF(10, 10), 2);
    EXPECT_EQ(path.elementAt(1).x, 8);
    EXPECT_NEAR(path.currentPosition().x(), 10, 1e-9);
    EXPECT_NEAR(path.currentPosition().y(), 2, 1e-9);
    // The arc bulges towards the corner but never reaches it.
    EXPECT_FALSE(path.boundingRect().contains(QPointF(10, 0)) && path.contains(QPointF(9.9, 0.1)));
}

TEST(TolmMarkViewTest, LayersFollowMotionAndPhase) {
    using Layer = TolmMarkView::Layer;
    const std::array<Layer, 3> still{Layer{1, 1}, Layer{1, 1}, Layer{1, 1}};
    EXPECT_EQ(TolmMarkView::layers(false, false, 1), still);
    EXPECT_EQ(TolmMarkView::layers(true, true, 1), still);
    const auto resting = TolmMarkView::layers(true, false, 0);
    EXPECT_EQ(resting[0], (Layer{0.55, 1}));
    EXPECT_EQ(resting[1], (Layer{1, 1}));
    const auto full = TolmMarkView::layers(true, false, 1);
    EXPECT_DOUBLE_EQ(full[0].opacity, 1);
    EXPECT_DOUBLE_EQ(full[0].scale, 1.03);
    EXPECT_DOUBLE_EQ(full[2].opacity, 0.55);
}

TEST(TolmMarkViewTest, BreathStartsOnlyWhenShownWithMotion) {
    Theme::setReduceMotion(true);
    TolmMarkView calm(40, Theme::Name::ink, true);
    calm.show();
    EXPECT_FALSE(calm.isBreathing());
    Theme::setReduceMotion(false);
    EXPECT_FALSE(calm.isBreathing());
    TolmMarkView breathing(40, Theme::Name::ink, true);
    breathing.show();
    EXPECT_TRUE(breathing.isBreathing());
    EXPECT_EQ(breathing.size(), QSize(40, 40));
    // Out of sight it rests, and breathes again when shown.
    breathing.hide();
    EXPECT_FALSE(breathing.isBreathing());
    breathing.show();
    EXPECT_TRUE(breathing.isBreathing());
}

TEST(TolmMarkViewTest, FullBreathStaysInsideTheView) {
    TolmMarkView mark(120, Theme::Name::ink, true);
    mark.setBreath(1);
    const QImage image = mark.grab().toImage();
    // The swollen top point is drawn whole: nothing of it reaches the top row, where it would be cut.
    int topmost = image.height();
    for (int y = 0; y < image.height() && topmost == image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0) {
                topmost = y;
                break;
            }
        }
    }
    EXPECT_GT(topmost, 0);
    EXPECT_LT(topmost, 3);
}

TEST(MenuBarIconTest, BadgeDotSitsTopRightInsideAClearRing) {
    const QImage plain = MenuBarIcon::image(false);
    const QImage badged = MenuBarIcon::image(true);
    ASSERT_EQ(badged.size(), QSize(18, 16));
    // The dot's centre is opaque, the ring around it is clear, the mark below it is drawn.
    EXPECT_EQ(qAlpha(badged.pixel(14, 3)), 255);
    EXPECT_EQ(qAlpha(badged.pixel(11, 3)), 0);
    EXPECT_EQ(qAlpha(badged.pixel(14, 6)), 0);
    EXPECT_EQ(qAlpha(badged.pixel(3, 12)), 255);
    // Without a badge nothing is drawn in that corner and the mark is larger.
    EXPECT_EQ(qAlpha(plain.pixel(16, 2)), 0);
    EXPECT_EQ(qAlpha(plain.pixel(9, 3)), 255);
    EXPECT_EQ(MenuBarIcon::image(true, Qt::black, 2).size(), QSize(36, 32));
}

TEST(NavigationGlyphTest, GlyphsStretchToTheRectangle) {
    for (auto page :
         {NavigationGlyph::Page::sessions, NavigationGlyph::Page::projects, NavigationGlyph::Page::awake}) {
        const QRectF square = NavigationGlyph::outline(page, QRectF(0, 0, 24, 24)).boundingRect();
        const QRectF wide = NavigationGlyph::outline(page, QRectF(0, 0, 48, 24)).boundingRect();
        EXPECT_NEAR(wide.width(), 2 * square.width(), 1e-6);
        EXPECT_NEAR(wide.height(), square.height(), 1e-6);
        EXPECT_FALSE(NavigationGlyph::solid(page, QRectF(0, 0, 24, 24)).isEmpty());
    }
    EXPECT_TRUE(NavigationGlyph::outline(NavigationGlyph::Page::home, QRectF(0, 0, 24, 24)).isEmpty());
}

TEST(NavigationGlyphTest, SolidDetailsInsideTheBodyAreCutOut) {
    const QPainterPath projects =
        NavigationGlyph::solid(NavigationGlyph::Page::projects, QRectF(0, 0, 24, 24));
    EXPECT_EQ(projects.fillRule(), Qt::OddEvenFill);
    EXPECT_TRUE(projects.contains(QPointF(12, 15)));
    EXPECT_FALSE(projects.contains(QPointF(12, 9.5)));
    const QPainterPath sessions =
        NavigationGlyph::solid(NavigationGlyph::Page::sessions, QRectF(0, 0, 24, 24));
    EXPECT_TRUE(sessions.contains(QPointF(22, 10)));
    EXPECT_FALSE(sessions.contains(QPointF(13.5, 15)));
}

} // namespace
} // namespace tolm
