/*
 * Checks the palette's colors and the rules that choose between the light and the dark look. One
 * table of expected colors drives a parameterized test, and its length must also match the number
 * of palette names. The forced look is shared by the whole process, so the test that sets it
 * clears it again at its end. The desktop checks pass plain numbers and hand-built environments to
 * static functions, so their results don't depend on the settings of the machine that runs them.
 */
#include "TolmMac/UI/Components/Theme.h"

#include "TolmMac/UI/Components/AdaptiveColor.h"
#include "TolmMac/UI/Components/DesktopAppearance.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <ostream>

namespace tolm {
namespace {

// Colors are packed as 0xRRGGBB, with the alpha kept apart as a fraction from 0 to 1.
struct ColorRow {
    const char* name;
    Theme::Name member;
    quint32 light;
    double lightAlpha;
    quint32 dark;
    double darkAlpha;
    // GoogleTest finds this by argument-dependent lookup; without it a failure would print the row
    // as raw bytes.
    friend void PrintTo(const ColorRow& row, std::ostream* out) { *out << row.name; }
};

class ThemeColorTest : public ::testing::TestWithParam<ColorRow> {};

// Shifts out one channel at a time: 0xFBFAF7 gives 251, 250 and 247. The alpha tolerance is just
// over half of one 8-bit step (1/255 is about 0.0039), so an alpha rounded to 8 bits still passes.
void expectColor(const QColor& color, quint32 rgb, double alpha) {
    EXPECT_EQ(color.red(), int((rgb >> 16) & 0xFF));
    EXPECT_EQ(color.green(), int((rgb >> 8) & 0xFF));
    EXPECT_EQ(color.blue(), int(rgb & 0xFF));
    EXPECT_NEAR(color.alphaF(), alpha, 0.002);
}

TEST_P(ThemeColorTest, ResolvesEachLook) {
    const ColorRow& row = GetParam();
    // Ties the row's text to its enum member, so a row that pairs the wrong two is caught here.
    EXPECT_EQ(Theme::nameText(row.member).toStdString(), row.name);
    expectColor(Theme::color(row.member, Appearance::light), row.light, row.lightAlpha);
    expectColor(Theme::color(row.member, Appearance::dark), row.dark, row.darkAlpha);
}

// A name added to the palette needs a row here, or the count in TableCoversEveryName no longer
// matches.
const ColorRow colorRows[] = {
    {"panel", Theme::Name::panel, 0xFBFAF7, 1, 0x18191C, 1},
    {"raised", Theme::Name::raised, 0xFFFFFF, 1, 0x222327, 1},
    {"sunken", Theme::Name::sunken, 0xF2F0EB, 1, 0x1D1E21, 1},
    {"sidebar", Theme::Name::sidebar, 0xF5F3EE, 1, 0x1C1D20, 1},
    {"line", Theme::Name::line, 0x293C4C, 0.10, 0xFFFFFF, 0.08},
    {"strongLine", Theme::Name::strongLine, 0x293C4C, 0.18, 0xFFFFFF, 0.14},
    {"ink", Theme::Name::ink, 0x293C4C, 1, 0xF1F2EF, 1},
    {"secondary", Theme::Name::secondary, 0x5E6E7A, 1, 0xA3A8AF, 1},
    {"tertiary", Theme::Name::tertiary, 0x8D979E, 1, 0x6F747B, 1},
    {"accent", Theme::Name::accent, 0x526F89, 1, 0x8FB0CF, 1},
    {"success", Theme::Name::success, 0x3E8E64, 1, 0x6FCF97, 1},
    {"warning", Theme::Name::warning, 0x946B32, 1, 0xE0A24E, 1},
    {"danger", Theme::Name::danger, 0xB54B3B, 1, 0xF28B82, 1},
    {"hover", Theme::Name::hover, 0x293C4C, 0.05, 0xFFFFFF, 0.06},
    {"selection", Theme::Name::selection, 0x293C4C, 0.08, 0xFFFFFF, 0.10},
    {"primaryFill", Theme::Name::primaryFill, 0x293C4C, 1, 0xF1F2EF, 1},
    {"onPrimary", Theme::Name::onPrimary, 0xFFFFFF, 1, 0x16181B, 1},
    {"userBubble", Theme::Name::userBubble, 0x344D5D, 1, 0x2C3036, 1},
    {"awake", Theme::Name::awake, 0x5B6FB0, 1, 0x9AA8E6, 1},
};

// The row name becomes part of the test name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Palette, ThemeColorTest, ::testing::ValuesIn(colorRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ThemeTest, TableCoversEveryName) {
    EXPECT_EQ(Theme::allNames().size(), qsizetype(std::size(colorRows)));
}

TEST(ThemeTest, ForcedLookDecidesAndNotifiesOnChangeOnly) {
    // Fixes the starting look before the connection is made, so that this first switch is not
    // counted.
    Theme::forceAppearance(Appearance::light);
    int changes = 0;
    // As the connection's context, the receiver ends it when the test returns; the lambda can't
    // write to a counter that is gone.
    QObject receiver;
    QObject::connect(&Theme::notifier(), &Theme::changed, &receiver, [&changes] { ++changes; });
    Theme::forceAppearance(Appearance::light);
    EXPECT_EQ(changes, 0);
    Theme::forceAppearance(Appearance::dark);
    EXPECT_EQ(changes, 1);
    expectColor(Theme::panel(), 0x18191C, 1);
    expectColor(Theme::adaptive(Theme::Name::ink).resolved(), 0xF1F2EF, 1);
    Theme::forceAppearance(Appearance::light);
    EXPECT_EQ(changes, 2);
    expectColor(Theme::panel(), 0xFBFAF7, 1);
    // No value lifts the forced look, so later tests don't inherit it.
    Theme::forceAppearance(std::nullopt);
}

TEST(ThemeTest, ChannelsUnpackFromTheLowTwentyFourBits) {
    // The top byte 0xFF is ignored rather than read as alpha: the channels are 18, 52 and 86, and
    // the alpha is the second argument.
    const QColor color = AdaptiveColor::fromPacked(0xFF123456, 0.5);
    expectColor(color, 0x123456, 0.5);
}

TEST(ThemeTest, DesktopSchemeOtherThanDarkIsLight) {
    EXPECT_EQ(DesktopAppearance::fromPortalValue(1), Appearance::dark);
    EXPECT_EQ(DesktopAppearance::fromPortalValue(2), Appearance::light);
    // No value means that the portal gave no preference, which is different from an answer of
    // light.
    EXPECT_EQ(DesktopAppearance::fromPortalValue(0), std::nullopt);
    EXPECT_EQ(DesktopAppearance::fromPortalValue(7), std::nullopt);
    EXPECT_EQ(DesktopAppearance::fromWindowLightness(30), Appearance::dark);
    EXPECT_EQ(DesktopAppearance::fromWindowLightness(240), Appearance::light);
}

// The portal is asked only where a session bus can be found; elsewhere the palette decides.
TEST(ThemeTest, SessionBusIsSoughtOnlyWhereOneCanBeFound) {
    QTemporaryDir withBus;
    QTemporaryDir withoutBus;
    ASSERT_TRUE(withBus.isValid() && withoutBus.isValid());
    // An empty plain file is enough for the row that expects true, so the check doesn't depend on
    // connecting to the bus.
    QFile socket(withBus.filePath(QStringLiteral("bus")));
    ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
    socket.close();
    const struct {
        const char* name;
        QString address;
        QString display;
        QString runtime;
        bool findable;
    } rows[] = {
        {"address", QStringLiteral("unix:path=/run/user/1000/bus"), {}, {}, true},
        {"X display to start one on", {}, QStringLiteral(":0"), {}, true},
        {"runtime directory's socket", {}, {}, withBus.path(), true},
        {"runtime directory without a socket", {}, {}, withoutBus.path(), false},
        {"nothing", {}, {}, {}, false},
    };
    for (const auto& row : rows) {
        QProcessEnvironment environment;
        // Skips empty values, so a blank in a row leaves the variable unset instead of set to an
        // empty string.
        const auto set = [&environment](const char* key, const QString& value) {
            if (!value.isEmpty()) {
                environment.insert(QString::fromLatin1(key), value);
            }
        };
        set("DBUS_SESSION_BUS_ADDRESS", row.address);
        set("DISPLAY", row.display);
        set("XDG_RUNTIME_DIR", row.runtime);
        EXPECT_EQ(DesktopAppearance::sessionBusFindable(environment), row.findable) << row.name;
    }
}

} // namespace
} // namespace tolm
