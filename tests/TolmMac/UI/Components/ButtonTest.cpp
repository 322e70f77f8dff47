/*
 * Checks buttons first as plain values, then as live widgets. Two tables feed ButtonLook::of with
 * kinds, sizes and states and compare the resulting metrics, fills and opacities. The fixture
 * paints real buttons into an image and reads back a pixel, with the light appearance forced for
 * the length of a test. Further tests cover clicks near a rounded corner and texts holding an
 * ampersand, and the last one works out enlarged window button frames.
 */
#include "TolmMac/UI/Components/ButtonLook.h"
#include "TolmMac/UI/Components/PrimaryButton.h"
#include "TolmMac/UI/Components/QuietButton.h"
#include "TolmMac/UI/Components/SecondaryButton.h"
#include "TolmMac/UI/Components/WindowChrome.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <gtest/gtest.h>
#include <ostream>

namespace tolm {
namespace {

struct SizeRow {
    const char* name;
    ButtonKind kind;
    bool large;
    double fontPixelSize;
    double padding;
    double minimumHeight;
    // Found by GoogleTest through argument lookup. Without it a failing case would print the raw
    // bytes of the row instead of its name.
    friend void PrintTo(const SizeRow& row, std::ostream* out) { *out << row.name; }
};

class ButtonSizeTest : public ::testing::TestWithParam<SizeRow> {};

TEST_P(ButtonSizeTest, MetricsFollowTheVariant) {
    const SizeRow& row = GetParam();
    // Enabled, not pressed and not hovered, so kind and size are the only inputs that vary here.
    const ButtonLook look = ButtonLook::of(row.kind, row.large, true, false, false);
    EXPECT_EQ(look.fontPixelSize, row.fontPixelSize);
    EXPECT_EQ(look.horizontalPadding, row.padding);
    EXPECT_EQ(look.minimumHeight, row.minimumHeight);
    EXPECT_EQ(look.weight, QFont::Medium);

    StyledButton button(row.kind, row.large, QStringLiteral("Connect"));
    EXPECT_EQ(button.sizeHint().height(), int(row.minimumHeight));
    // Strictly wider than both paddings together, so the text must add width of its own: more than
    // 28 for a primary button, more than 44 for a large one.
    EXPECT_GT(button.sizeHint().width(), int(2 * row.padding));
}

// The two quiet rows expect the same 13, 10 and 28, so asking for a large quiet button changes
// nothing. Primary and secondary share their metrics in both sizes.
INSTANTIATE_TEST_SUITE_P(Buttons, ButtonSizeTest,
                         ::testing::Values(SizeRow{"primary", ButtonKind::primary, false, 13, 14, 32},
                                           SizeRow{"primaryLarge", ButtonKind::primary, true, 15, 22, 44},
                                           SizeRow{"secondary", ButtonKind::secondary, false, 13, 14, 32},
                                           SizeRow{"secondaryLarge", ButtonKind::secondary, true, 15, 22, 44},
                                           SizeRow{"quiet", ButtonKind::quiet, false, 13, 10, 28},
                                           SizeRow{"quietAskedLarge", ButtonKind::quiet, true, 13, 10, 28}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StateRow {
    const char* name;
    ButtonKind kind;
    bool enabled;
    bool pressed;
    bool hovering;
    // No value means the look has no fill colour. The rows still expect a fillOpacity of 1 in that
    // case.
    std::optional<Theme::Name> fill;
    double fillOpacity;
    double opacity;
    friend void PrintTo(const StateRow& row, std::ostream* out) { *out << row.name; }
};

class ButtonStateTest : public ::testing::TestWithParam<StateRow> {};

TEST_P(ButtonStateTest, StatesCombineInOrder) {
    const StateRow& row = GetParam();
    const ButtonLook look = ButtonLook::of(row.kind, false, row.enabled, row.pressed, row.hovering);
    EXPECT_EQ(look.fill, row.fill);
    EXPECT_DOUBLE_EQ(look.fillOpacity, row.fillOpacity);
    EXPECT_DOUBLE_EQ(look.opacity, row.opacity);
}

using N = Theme::Name;
// The rows settle what wins when states meet. Pressed beats hover on a quiet button, giving
// selection. Hover adds no fill to a secondary button. A disabled primary button that is pressed
// keeps both effects in separate fields, 0.8 for the fill and 0.45 for the whole. A disabled quiet
// button stays at opacity 1.
INSTANTIATE_TEST_SUITE_P(
    Buttons, ButtonStateTest,
    ::testing::Values(
        StateRow{"primaryNormal", ButtonKind::primary, true, false, false, N::primaryFill, 1, 1},
        StateRow{"primaryPressed", ButtonKind::primary, true, true, false, N::primaryFill, 0.8, 1},
        StateRow{"primaryDisabledPressed", ButtonKind::primary, false, true, false, N::primaryFill, 0.8,
                 0.45},
        StateRow{"secondaryNormal", ButtonKind::secondary, true, false, true, std::nullopt, 1, 1},
        StateRow{"secondaryPressed", ButtonKind::secondary, true, true, false, N::selection, 1, 1},
        StateRow{"secondaryDisabled", ButtonKind::secondary, false, false, false, std::nullopt, 1, 0.45},
        StateRow{"quietIdle", ButtonKind::quiet, true, false, false, std::nullopt, 1, 1},
        StateRow{"quietHover", ButtonKind::quiet, true, false, true, N::hover, 1, 1},
        StateRow{"quietPressedWhileHovered", ButtonKind::quiet, true, true, true, N::selection, 1, 1},
        StateRow{"quietDisabledNotDimmed", ButtonKind::quiet, false, false, false, std::nullopt, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

class RenderedButtonTest : public ::testing::Test {
protected:
    void SetUp() override { Theme::forceAppearance(Appearance::light); }
    // Runs after a failed assertion as well, so the forced appearance doesn't reach the tests that
    // follow.
    void TearDown() override { Theme::forceAppearance(std::nullopt); }

    static QColor centreLeft(QWidget& button) {
        button.resize(button.sizeHint());
        QImage image(button.size(), QImage::Format_ARGB32);
        // Starting from clear pixels makes the alpha read back the button's own. Rendering with
        // DrawChildren alone leaves out the window background, which would otherwise hide a button
        // without fill.
        image.fill(Qt::transparent);
        button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // Inside the shape, clear of the text.
        return image.pixelColor(6, button.height() / 2);
    }
};

TEST_F(RenderedButtonTest, PrimaryPaintsPressedAndDisabledOpacities) {
    PrimaryButton button(QStringLiteral("Go"));
    const QColor normal = centreLeft(button);
    EXPECT_EQ(normal.rgb(), Theme::primaryFill().rgb());
    // QColor::rgb() drops the alpha and reports an opaque colour, so the comparison above can't
    // notice a translucent fill and the alpha needs its own check.
    EXPECT_EQ(normal.alpha(), 255);
    button.setDown(true);
    // An 8-bit alpha moves in steps of 1/255, about 0.004, so the exact fraction can't be expected
    // back. The tolerance leaves room for that rounding.
    EXPECT_NEAR(centreLeft(button).alphaF(), 0.8, 0.01);
    // Released before it is disabled, so the next pixel shows the disabled opacity without the
    // pressed one.
    button.setDown(false);
    button.setEnabled(false);
    EXPECT_NEAR(centreLeft(button).alphaF(), 0.45, 0.01);
}

TEST_F(RenderedButtonTest, QuietButtonHoversAndPressedWins) {
    QuietButton button(QStringLiteral("More"));
    EXPECT_EQ(centreLeft(button).alpha(), 0);
    // Sent by hand, so the result doesn't depend on where the real pointer is. The three points
    // are the local, scene and global positions.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.isHovering());
    EXPECT_NEAR(centreLeft(button).alphaF(), 0.05, 0.01);
    button.setDown(true);
    // The pointer is still over the button here. Hover and pressed differ by 0.03, three times the
    // tolerance, so a button that kept its hover fill would fail.
    EXPECT_NEAR(centreLeft(button).alphaF(), 0.08, 0.01);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &leave);
    // The button is still held down at this point, so leaving has to clear the hover by itself.
    EXPECT_FALSE(button.isHovering());
}

TEST_F(RenderedButtonTest, ClickOutsideTheCapsuleCornerDoesNothing) {
    PrimaryButton button(QStringLiteral("Continue"), true);
    button.resize(button.sizeHint());
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    // A large button is 44 high, so its round end has radius 22 about (22, 22). The point (1, 1)
    // is about 29.7 from there: inside the widget's rectangle but outside the shape. The second
    // click, at the centre, shows that the button does react.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(clicked.count(), 0);
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
    EXPECT_EQ(clicked.count(), 1);
}

TEST(StyledButtonTextTest, AnAmpersandIsShownSpokenAndMeasuredAsGivenAndMakesNoShortcut) {
    const struct {
        const char* name;
        QString text;
    } rows[] = {{"plain", QStringLiteral("Connect")},
                {"ampersand between words", QStringLiteral("Battery, temperature & automatic limits")},
                {"ampersand before a letter", QStringLiteral("R&D notes")},
                {"two ampersands", QStringLiteral("Q&&A")},
                {"ampersand first", QStringLiteral("&Open")},
                {"ampersand last", QStringLiteral("Salt &")}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget window;
        // Text reaches a button by two paths, the constructor and setText, and both must treat the
        // ampersand alike.
        auto* made = new QuietButton(row.text, &window);
        auto* renamed = new PrimaryButton(QStringLiteral("Before"), false, &window);
        renamed->setText(row.text);
        window.show();
        window.activateWindow();
        // Qt matches shortcuts against the active window. Without the wait, the key sent below
        // could go unanswered for that reason and the check would prove nothing.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // The casts give the braced list one element type, which the two different pointer types
        // would not.
        for (StyledButton* button : {static_cast<StyledButton*>(made), static_cast<StyledButton*>(renamed)}) {
            EXPECT_EQ(button->text(), row.text);
            // Qt's accessibility for plain buttons strips the mnemonic ampersand from the text, so
            // the spoken name is compared with the unchanged string.
            EXPECT_EQ(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), row.text);
            const double width = QFontMetricsF(button->font()).horizontalAdvance(row.text);
            // Measured on the raw text, so "Q&&A" must have room for four characters, not the
            // three left if the pair were folded into one. The sum is rounded up once, after the
            // padding is added.
            EXPECT_EQ(button->sizeHint().width(),
                      int(std::ceil(width + 2 * button->look().horizontalPadding)));
            // QAbstractButton::setText derives a shortcut from an ampersand by itself, so an empty
            // one has to hold after both paths.
            EXPECT_TRUE(button->shortcut().isEmpty()) << button->shortcut().toString().toStdString();
        }
        // The key Qt would have made of the "&" does nothing.
        const QKeySequence mnemonic = QKeySequence::mnemonic(row.text);
        // "Connect" and "Q&&A" give no mnemonic and skip this part, while "&Open" gives Alt+O and
        // is tried.
        if (!mnemonic.isEmpty()) {
            QSignalSpy madeClicked(made, &QAbstractButton::clicked);
            QSignalSpy renamedClicked(renamed, &QAbstractButton::clicked);
            QTest::keySequence(&window, mnemonic);
            EXPECT_EQ(madeClicked.count() + renamedClicked.count(), 0);
        }
    }
}

TEST(WindowChromeTest, ButtonsGrowAboutTheirCentreAndShiftRight) {
    const QRectF bounds(0, 0, 14, 16);
    std::array<std::optional<WindowChrome::Button>, 3> buttons{
        WindowChrome::Button{bounds, QRectF(7, 6, 14, 16)},
        std::nullopt,
        WindowChrome::Button{bounds, QRectF(47, 6, 14, 16)},
    };
    const auto frames = WindowChrome::targetFrames(buttons);
    ASSERT_TRUE(frames[0].has_value());
    // The size grows by a quarter, from 14 by 16 to 17.5 by 20. The old vertical centre is 6 + 8 =
    // 14, so the new top is 14 - 10 = 4. The left edge stays at 7.
    EXPECT_EQ(*frames[0], QRectF(7, 14 - 10, 17.5, 20));
    EXPECT_FALSE(frames[1].has_value());
    ASSERT_TRUE(frames[2].has_value());
    // Shifted by two growths of 3.5, from 47 to 54. The empty middle slot still counts: the shift
    // follows the index, not the number of buttons present.
    EXPECT_EQ(*frames[2], QRectF(47 + 2 * 3.5, 4, 17.5, 20));
}

} // namespace
} // namespace tolm
