/*
 * Draws the main window for a table of pages, looks, sizes and layers, and checks that no toolkit
 * grey shows through the theme. Each row forces an appearance, fills a fake model and fake pages,
 * and shows a real MainWindow over them. Two checks follow: one walks the widgets and compares
 * their fill colours with the theme, which can name the culprit, and the other scans a picture of
 * the window for flat grey blocks, which also catches grey that was painted some other way. The
 * forced appearance is global state, so it is lifted after each test.
 */
#include "TolmMac/App/AppPage.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Shell/MainWindow.h"
#include "TolmMac/UI/Shell/RootView.h"
#include "testsupport/ManualClock.h"
#include "testsupport/UI/Shell/FakeShellModel.h"
#include "testsupport/UI/Shell/FakeShellPages.h"
#include "testsupport/UI/Shell/SampleWindowContent.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>
#include <ostream>

namespace tolm {
namespace {

// What the window shows over or instead of the page.
enum class Layer { page, chatSearch, onboarding };

// One row of the table. Rows that name no layer show the plain page.
struct WindowColoursCase {
    const char* name;
    AppPage page;
    Appearance appearance;
    SampleWindowContent::Amount amount;
    Layer layer = Layer::page;
    // GoogleTest finds this through the argument's type and prints the row's name in place of its
    // raw bytes.
    friend void PrintTo(const WindowColoursCase& row, std::ostream* out) { *out << row.name; }
};

// The name becomes the last part of the test's name, so it must be unique in the table and hold
// just letters, digits and underscores.
std::string caseName(const ::testing::TestParamInfo<WindowColoursCase>& info) {
    return info.param.name;
}

QSet<QRgb> themeColours(Appearance appearance) {
    QSet<QRgb> colours;
    for (const Theme::Name name : Theme::allNames()) {
        // The key includes alpha, so a half transparent fill matches only a theme colour with the
        // same transparency.
        colours.insert(Theme::color(name, appearance).rgba());
    }
    return colours;
}

// Builds the path from the outside in and leaves out the window itself. An unnamed QLabel in a
// widget named "list" directly under the window gives "list/QLabel".
QString describe(const QWidget* widget) {
    QStringList path;
    for (const QWidget* at = widget; at != nullptr && !at->isWindow(); at = at->parentWidget()) {
        path.prepend(at->objectName().isEmpty() ? QString::fromLatin1(at->metaObject()->className())
                                                : at->objectName());
    }
    return path.join(QLatin1Char('/'));
}

// The shown widgets under root that fill their background with a colour the theme does not have.
QStringList offThemeFills(QWidget* root, const QSet<QRgb>& theme) {
    QStringList found;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        // findChildren also descends into child windows, which are left out here, and it never
        // returns root itself, so the window's own background is left to the scan of the picture.
        if (!widget->isVisible() || !widget->autoFillBackground() || widget->isWindow()) {
            continue;
        }
        // The palette is read by the widget's own background role, since that role and not always
        // Window decides what auto-fill paints.
        const QColor fill = widget->palette().color(widget->backgroundRole());
        // A fully transparent fill paints nothing, so its colour does not matter.
        if (fill.alpha() != 0 && !theme.contains(fill.rgba())) {
            found << QStringLiteral("%1 fills %2").arg(describe(widget), fill.name(QColor::HexArgb));
        }
    }
    return found;
}

class WindowColoursTest : public ::testing::TestWithParam<WindowColoursCase> {
protected:
    // Read before the test body forces an appearance, so that it is the application's own palette
    // colour.
    void SetUp() override { defaultWindowGrey = QApplication::palette().color(QPalette::Window); }
    void TearDown() override { Theme::forceAppearance(std::nullopt); }

    QColor defaultWindowGrey;
    testing::ManualClock clock;
};

// Every page of the real window, the chat search panel over it and the first-run flow, drawn in both looks at
// the smallest size with many items and at the usual size with few, paints only the theme's colours where it
// fills: never the toolkit's default window grey.
TEST_P(WindowColoursTest, EveryShownWidgetFillsWithTheThemesColours) {
    const WindowColoursCase& row = GetParam();
    Theme::forceAppearance(row.appearance);
    const QSet<QRgb> theme = themeColours(row.appearance);
    // If the theme held this grey as well, neither check could tell a themed fill from a forgotten
    // one.
    ASSERT_FALSE(theme.contains(defaultWindowGrey.rgba()));

    FakeShellModel model;
    FakeShellPages pages;
    SampleWindowContent::fill(model, pages, row.amount);
    // The page and layer are set after the sample content, so the row has the last word on them,
    // and before the window is built, so it starts out in that state.
    model.setPage(row.page);
    model.setShowingChatSearch(row.layer == Layer::chatSearch);
    model.setNeedsOnboarding(row.layer == Layer::onboarding);
    MainWindow window(model, pages, clock, clock);
    const bool small = row.amount == SampleWindowContent::Amount::many;
    window.resize(small ? RootView::minimumWidth : MainWindow::defaultWidth,
                  small ? RootView::minimumHeight : MainWindow::defaultHeight);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Lets work that was queued while the window was shown run before the widgets and the picture
    // are read.
    QCoreApplication::processEvents();

    const QStringList fills = offThemeFills(&window, theme);
    EXPECT_TRUE(fills.isEmpty()) << fills.join(QLatin1Char('\n')).toStdString();

    // A flat area of the grey, not a pixel of a shadow or an edge that blends to it by chance.
    const QImage picture = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Both sides of the comparison are opaque: rgb() drops the alpha of the colour, and a pixel of
    // an RGB32 image always has full alpha.
    const QRgb greyPixel = defaultWindowGrey.rgb();
    const auto isGrey = [&picture, greyPixel](int x, int y) { return picture.pixel(x, y) == greyPixel; };
    constexpr int block = 8;
    // Takes the top left corner of a block of 8 by 8 pixels and gives up at the first pixel that
    // is not grey, which keeps a test at each position of the picture affordable.
    const auto flatFrom = [&isGrey](int left, int top) {
        for (int y = top; y < top + block; ++y) {
            for (int x = left; x < left + block; ++x) {
                if (!isGrey(x, y)) {
                    return false;
                }
            }
        }
        return true;
    };
    // Counts the positions at which a whole grey block fits, not single pixels. A grey area of 10
    // by 9 pixels holds (10 - 7) * (9 - 7) = 6 of them, and one just 7 pixels wide holds none.
    qint64 grey = 0;
    QRect where;
    // The bounds keep the whole block inside the picture, so no pixel outside it is read.
    for (int y = 0; y + block <= picture.height(); ++y) {
        for (int x = 0; x + block <= picture.width(); ++x) {
            if (flatFrom(x, y)) {
                ++grey;
                where |= QRect(x, y, block, block);
            }
        }
    }
    // The rectangle unites all blocks found, so separate grey areas are reported as one box around
    // them. It is in pixels of the picture, which differ from widget coordinates on a scaled
    // screen.
    EXPECT_EQ(grey, 0) << "pixels of a flat area of the toolkit's default window grey, within " << where.x()
                       << "," << where.y() << " " << where.width() << "x" << where.height();
}

using Amount = SampleWindowContent::Amount;

// With few items, each page, the search panel and onboarding are drawn in both looks. The rows
// with many items take one look each, and there are none for the profile page or onboarding.
INSTANTIATE_TEST_SUITE_P(
    Pages, WindowColoursTest,
    ::testing::Values(
        WindowColoursCase{"HomeDark", AppPage::home, Appearance::dark, Amount::few},
        WindowColoursCase{"HomeLight", AppPage::home, Appearance::light, Amount::few},
        WindowColoursCase{"SessionsDark", AppPage::sessions, Appearance::dark, Amount::few},
        WindowColoursCase{"SessionsLight", AppPage::sessions, Appearance::light, Amount::few},
        WindowColoursCase{"ProjectsDark", AppPage::projects, Appearance::dark, Amount::few},
        WindowColoursCase{"ProjectsLight", AppPage::projects, Appearance::light, Amount::few},
        WindowColoursCase{"AwakeDark", AppPage::awake, Appearance::dark, Amount::few},
        WindowColoursCase{"AwakeLight", AppPage::awake, Appearance::light, Amount::few},
        WindowColoursCase{"ProfileDark", AppPage::profile, Appearance::dark, Amount::few},
        WindowColoursCase{"ProfileLight", AppPage::profile, Appearance::light, Amount::few},
        WindowColoursCase{"SettingsDark", AppPage::settings, Appearance::dark, Amount::few},
        WindowColoursCase{"SettingsLight", AppPage::settings, Appearance::light, Amount::few},
        WindowColoursCase{"ManyHomeDark", AppPage::home, Appearance::dark, Amount::many},
        WindowColoursCase{"ManySessionsDark", AppPage::sessions, Appearance::dark, Amount::many},
        WindowColoursCase{"ManyProjectsDark", AppPage::projects, Appearance::dark, Amount::many},
        WindowColoursCase{"ManyAwakeLight", AppPage::awake, Appearance::light, Amount::many},
        WindowColoursCase{"ManySettingsLight", AppPage::settings, Appearance::light, Amount::many},
        WindowColoursCase{"ChatSearchDark", AppPage::home, Appearance::dark, Amount::few, Layer::chatSearch},
        WindowColoursCase{"ChatSearchLight", AppPage::home, Appearance::light, Amount::few,
                          Layer::chatSearch},
        WindowColoursCase{"ManyChatSearchDark", AppPage::home, Appearance::dark, Amount::many,
                          Layer::chatSearch},
        WindowColoursCase{"OnboardingDark", AppPage::home, Appearance::dark, Amount::few, Layer::onboarding},
        WindowColoursCase{"OnboardingLight", AppPage::home, Appearance::light, Amount::few,
                          Layer::onboarding}),
    caseName);

} // namespace
} // namespace tolm
