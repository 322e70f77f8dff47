/*
 * Builds the shared widgets one at a time and reads back their texts, sizes, painted pixels and
 * accessibility elements. Tables drive the state pill, the avatar and the check of roles and
 * names, while the other tests stand alone. Tests about layout show the widget and let Qt handle
 * its events before measuring, since geometry is settled only then. Some tests change Theme
 * settings shared by the process and set them again at their end, so a new test that does so must
 * do the same.
 */
#include "TolmMac/UI/Components/Avatar.h"
#include "TolmMac/UI/Components/Card.h"
#include "TolmMac/UI/Components/EmptyState.h"
#include "TolmMac/UI/Components/InfoRow.h"
#include "TolmMac/UI/Components/LineLimitedLabel.h"
#include "TolmMac/UI/Components/PageHeader.h"
#include "TolmMac/UI/Components/PrimaryButton.h"
#include "TolmMac/UI/Components/ProviderArtwork.h"
#include "TolmMac/UI/Components/ProviderGlyph.h"
#include "TolmMac/UI/Components/SecondaryButton.h"
#include "TolmMac/UI/Components/SettingToggle.h"
#include "TolmMac/UI/Components/StatePill.h"
#include "TolmMac/UI/Components/StatusDot.h"
#include "TolmMac/UI/Components/Switch.h"
#include "TolmMac/UI/Components/SymbolButton.h"
#include "TolmMac/UI/Components/SymbolIcons.h"
#include "TolmMac/UI/Components/ThemedLabel.h"

#include <QAccessible>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace tolm {
namespace {

struct PillRow {
    const char* name;
    MacSessionState state;
    const char* text;
    Theme::Name dot;
    bool pulsing;
    friend void PrintTo(const PillRow& row, std::ostream* out) { *out << row.name; }
};

class StatePillTest : public ::testing::TestWithParam<PillRow> {};

TEST_P(StatePillTest, ShowsTheStateInWords) {
    const PillRow& row = GetParam();
    // The expected values are checked twice: in the static look for the state, then on a pill
    // built from that state, so a widget that strayed from its look would fail.
    const StatePill::Look look = StatePill::look(row.state);
    EXPECT_EQ(look.text.toStdString(), row.text);
    EXPECT_EQ(look.dot, row.dot);
    EXPECT_EQ(look.pulsing, row.pulsing);
    StatePill pill(row.state);
    EXPECT_EQ(pill.accessibleName().toStdString(), row.text);
    EXPECT_EQ(pill.showsRing(), row.pulsing);
    // One line of text with 3 pixels above and below it.
    EXPECT_EQ(pill.sizeHint().height(), 2 * 3 + QFontMetrics(pill.font()).height());
}

// Busy is the one state that pulses. The other three are told apart by word and dot colour.
INSTANTIATE_TEST_SUITE_P(
    States, StatePillTest,
    ::testing::Values(PillRow{"ready", MacSessionState::ready, "Ready", Theme::Name::success, false},
                      PillRow{"busy", MacSessionState::busy, "Working", Theme::Name::accent, true},
                      PillRow{"offline", MacSessionState::offline, "Offline", Theme::Name::tertiary, false},
                      PillRow{"setup", MacSessionState::setup, "Needs setup", Theme::Name::warning, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StatusDotTest, ReduceMotionLeavesTheDotAlone) {
    StatePill busy(MacSessionState::busy);
    StatusDot dot(Theme::Name::accent, true);
    StatusDot plain(Theme::Name::accent, false);
    EXPECT_TRUE(busy.showsRing());
    EXPECT_TRUE(dot.showsRing());
    EXPECT_FALSE(plain.showsRing());
    // Set after the widgets exist, so showsRing() has to follow the current setting and not one
    // remembered from construction. With motion reduced, the ring goes even from a dot that was
    // asked to pulse.
    Theme::setReduceMotion(true);
    EXPECT_FALSE(busy.showsRing());
    EXPECT_FALSE(dot.showsRing());
    // Shared by the process: left on, it would hide the rings that other tests expect.
    Theme::setReduceMotion(false);
    EXPECT_EQ(dot.size(), QSize(14, 14));
}

// Pulses running now among the widget's children.
int runningPulses(const QWidget& widget) {
    int running = 0;
    // findChildren searches the whole subtree, so an animation owned by a widget nested inside the
    // pill is counted too.
    for (const QVariantAnimation* animation : widget.findChildren<QVariantAnimation*>()) {
        // A stopped animation can remain as a child, so its state decides, not its presence.
        running += animation->state() == QAbstractAnimation::Running ? 1 : 0;
    }
    return running;
}

TEST(StatusDotTest, PulsesRunOnlyWhileShownAndPulsing) {
    QWidget window;
    auto* pill = new StatePill(MacSessionState::busy, &window);
    auto* dot = new StatusDot(Theme::Name::accent, true, &window);
    window.show();
    // Counted separately for the two widgets. A joint total of 2 could hide one of them running
    // two pulses and the other none.
    EXPECT_EQ(runningPulses(*pill), 1);
    EXPECT_EQ(runningPulses(*dot), 1);

    // Hiding the window hides its children too, and neither widget is told anything directly.
    // Their pulses have to stop on that alone and start again when the window comes back.
    window.hide();
    EXPECT_EQ(runningPulses(*pill), 0);
    EXPECT_EQ(runningPulses(*dot), 0);
    window.show();
    EXPECT_EQ(runningPulses(*pill), 1);
    EXPECT_EQ(runningPulses(*dot), 1);

    // A pill that stops pulsing stops repainting.
    pill->setState(MacSessionState::offline);
    // The window is still visible here, so the change of state alone must have stopped the
    // animation. Going back to busy has to start exactly one again, not stack a second.
    EXPECT_EQ(runningPulses(*pill), 0);
    pill->setState(MacSessionState::busy);
    EXPECT_EQ(runningPulses(*pill), 1);
}

struct AvatarRow {
    const char* name;
    std::optional<AvatarUser> user;
    bool picture;
    // Expected from initialsText() even for rows where a picture covers the initials.
    const char* initials;
    const char* accessible;
    friend void PrintTo(const AvatarRow& row, std::ostream* out) { *out << row.name; }
};

class AvatarTest : public ::testing::TestWithParam<AvatarRow> {};

TEST_P(AvatarTest, TextsForPictureAndInitials) {
    const AvatarRow& row = GetParam();
    // A null image stands for no picture, and the avatar then has to report that it shows none.
    QImage picture;
    if (row.picture) {
        picture = QImage(8, 8, QImage::Format_ARGB32);
        picture.fill(Qt::red);
    }
    Avatar avatar(row.user, 40, picture);
    EXPECT_EQ(avatar.accessibleName().toStdString(), row.accessible);
    EXPECT_EQ(avatar.showsPicture(), row.picture);
    // Depends on the user alone, so the row with a picture still gives "AL".
    EXPECT_EQ(Avatar::initialsText(row.user).toStdString(), row.initials);
    EXPECT_EQ(avatar.size(), QSize(40, 40));
}

// Name and initials fall back separately. Without a user they are "Account" and "T", with or
// without a picture. A user whose initials are empty gets "T" as well but keeps the given name,
// here "...".
INSTANTIATE_TEST_SUITE_P(
    Users, AvatarTest,
    ::testing::Values(
        AvatarRow{"userWithInitials", AvatarUser{"Ada Lovelace", "AL"}, false, "AL", "Ada Lovelace"},
        AvatarRow{"userWithPicture", AvatarUser{"Ada Lovelace", "AL"}, true, "AL", "Ada Lovelace"},
        AvatarRow{"pictureWithoutUser", std::nullopt, true, "T", "Account"},
        AvatarRow{"neitherUserNorPicture", std::nullopt, false, "T", "Account"},
        AvatarRow{"userWithoutInitials", AvatarUser{"...", ""}, false, "T", "..."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AvatarTest, PictureFillsTheCircle) {
    Theme::forceAppearance(Appearance::light);
    // Half as wide as it is high, so filling and fitting differ. Filling 40 by 40 scales by 4 and
    // covers the full width. Fitting would scale by 2 and cover x from 10 to 30, leaving the pixel
    // at x = 5 without picture.
    QImage picture(10, 20, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    Avatar avatar(std::nullopt, 40, picture);
    QImage rendered(40, 40, QImage::Format_ARGB32);
    rendered.fill(Qt::transparent);
    avatar.render(&rendered, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(rendered.pixelColor(20, 20), QColor(Qt::red));
    EXPECT_EQ(rendered.pixelColor(5, 20).red(), 255);
    // The corner is about 28 from the centre and the circle's radius is 20, so the picture must be
    // clipped there.
    EXPECT_EQ(rendered.pixelColor(0, 0).alpha(), 0);
    Theme::forceAppearance(std::nullopt);
}

TEST(ProviderGlyphTest, NamesAndArtwork) {
    const std::tuple<AssistantProvider, const char*, bool> rows[] = {
        {AssistantProvider::claude, "Claude", false},
        {AssistantProvider::codex, "Codex", true},
        {AssistantProvider::quib, "Zudivuv", true},
    };
    for (const auto& [provider, name, isTemplate] : rows) {
        ProviderGlyph glyph(provider, 22);
        EXPECT_EQ(glyph.accessibleName().toStdString(), name);
        EXPECT_EQ(ProviderGlyph::isTemplate(provider), isTemplate);
        EXPECT_EQ(glyph.size(), QSize(22, 22));
    }
    EXPECT_FALSE(ProviderArtwork::claude().isNull());
    EXPECT_FALSE(ProviderArtwork::google().isNull());
    // Equal addresses mean that both calls refer to one shared image, not to a fresh copy per
    // call.
    EXPECT_EQ(&ProviderArtwork::codex(), &ProviderArtwork::codex());
    // An unknown name yields a null image, which a caller can test for.
    EXPECT_TRUE(ProviderArtwork::load(QStringLiteral("Missing")).isNull());
}

TEST(CardTest, NarrowContentStillSpansTheWidthAtTheLeadingEdge) {
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    column->setContentsMargins(0, 0, 0, 0);
    // The 18 is the inset between the card's edge and its content. The label is expected at
    // exactly that offset from the left and the top.
    auto* card = new Card(18);
    auto* label = new QLabel(QStringLiteral("Short"));
    card->contentLayout()->addWidget(label);
    column->addWidget(card);
    page.resize(500, 200);
    page.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(card->width(), 500);
    EXPECT_EQ(label->x(), 18);
    EXPECT_EQ(label->y(), 18);
    // The card takes the full 500 but must not stretch its content: the short label stays narrow
    // at the leading edge.
    EXPECT_LT(label->width(), 200);
}

TEST(PageHeaderTest, SubtitleOnlyWhenGiven) {
    PageHeader bare(QStringLiteral("Sessions"), std::nullopt);
    // Without a subtitle there is no label at all, so callers must check for null before using it.
    EXPECT_EQ(bare.subtitleLabel(), nullptr);
    EXPECT_EQ(bare.titleLabel()->text(), QStringLiteral("Sessions"));
    EXPECT_EQ(bare.titleLabel()->font().pixelSize(), 22);
    // Markup in the subtitle must come out as typed. With automatic text format, Qt would take
    // this string for rich text and show it in bold.
    PageHeader full(QStringLiteral("Projects"), QStringLiteral("<b>Folders</b>"));
    ASSERT_NE(full.subtitleLabel(), nullptr);
    EXPECT_EQ(full.subtitleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(full.subtitleLabel()->color(), Theme::Name::secondary);
}

TEST(EmptyStateTest, LongMessageWrapsWithinItsWidthCentred) {
    EmptyState empty(
        QStringLiteral("folder"), QStringLiteral("No projects yet"),
        QStringLiteral("Add a folder to see the sessions that ran in it, and start new ones from "
                       "here when you are ready to work on something else entirely."));
    empty.resize(900, 500);
    empty.show();
    QCoreApplication::processEvents();
    // The window is 900 wide, so the message has to be held back by its own maximum and not by
    // lack of room.
    EXPECT_LE(empty.messageLabel()->width(), EmptyState::messageMaximumWidth);
    EXPECT_TRUE(empty.messageLabel()->wordWrap());
    // Masked, because the alignment may carry vertical flags as well.
    EXPECT_EQ(empty.messageLabel()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    // Half of 900. The tolerance of 2 takes up whole-pixel rounding when the label is centred.
    EXPECT_NEAR(empty.messageLabel()->geometry().center().x(), 450, 2);
}

TEST(InfoRowTest, ValueIsSelectableAndTrailing) {
    // The value holds something that looks like a tag. As plain text it stays visible, where rich
    // text could swallow it.
    InfoRow row(QStringLiteral("Folder"), QStringLiteral("/home/ada/projects/<script>"), Theme::Name::danger);
    EXPECT_EQ(row.valueLabel()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(row.valueLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(row.valueLabel()->alignment() & Qt::AlignRight);
    EXPECT_EQ(row.valueLabel()->color(), Theme::Name::danger);
}

TEST(InfoRowTest, HeightFollowsTheTextAtItsWidth) {
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    column->setContentsMargins(0, 0, 0, 0);
    auto* shortRow = new InfoRow(QStringLiteral("Connector"), QStringLiteral("Running"));
    auto* longRow =
        new InfoRow(QStringLiteral("Detail"),
                    QStringLiteral("Waiting for the connector to finish its first start on this Mac"));
    column->addWidget(shortRow);
    column->addWidget(longRow);
    // A page taller than its rows: the rows keep the height of their text.
    page.resize(324, 400);
    page.show();
    // A row learns its width from the first layout pass and asks for a second one when its text wraps.
    QCoreApplication::sendPostedEvents();
    // Runs the pass that the wrapped row asked for, so the heights below are final and don't
    // depend on when the event loop gets to it.
    column->activate();
    const int line = QFontMetrics(shortRow->valueLabel()->font()).height();
    // One text line plus 12 pixels around it, with one more pixel to spare. A row that took a
    // share of the spare page height would go far beyond this.
    EXPECT_LE(shortRow->height(), line + 12 + 1);
    EXPECT_EQ(shortRow->sizeHint().height(), shortRow->height());

    ThemedLabel* value = longRow->valueLabel();
    EXPECT_GE(value->height(), 2 * line) << "the value wraps at this width";
    // Being two lines high isn't enough, as the text may need three. The label is asked what it
    // needs at the width it really got.
    EXPECT_GE(value->height(), value->heightForWidth(value->width())) << "no wrapped line is cut";
    EXPECT_TRUE(longRow->rect().contains(value->geometry()));
    // Both edges are measured with QRect::right(), so equality means that no margin is left after
    // the value.
    EXPECT_EQ(value->geometry().right(), longRow->rect().right());
    EXPECT_LE(longRow->height(), value->height() + 12 + 1);
}

struct AccessibleRow {
    const char* name;
    // A factory and not a widget: a QWidget needs a running QApplication and a single owner. The
    // test calls it once and owns the result.
    std::function<QWidget*()> make;
    QAccessible::Role role;
    const char* accessibleName;
    // The control is the switch inside what `make` built.
    bool innerSwitch = false;
    friend void PrintTo(const AccessibleRow& row, std::ostream* out) { *out << row.name; }
};

class SharedControlAccessibility : public ::testing::TestWithParam<AccessibleRow> {};

TEST_P(SharedControlAccessibility, ReadsAsItsRoleAndName) {
    const AccessibleRow& row = GetParam();
    std::unique_ptr<QWidget> built(row.make());
    // A borrowed pointer in both cases. The outer widget stays alive in `built` and deletes the
    // switch with it.
    QWidget* control = row.innerSwitch ? built->findChild<Switch*>() : built.get();
    ASSERT_NE(control, nullptr);
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->role(), row.role);
    EXPECT_EQ(element->text(QAccessible::Name).toStdString(), row.accessibleName);
}

// Covers widgets that take their name from their text, from an explicit call or from their data.
// The symbol button has no text, so it would have nothing to read out without setAccessibleName.
// The toggle is a container, so the last field sends the check to its inner switch.
INSTANTIATE_TEST_SUITE_P(
    Controls, SharedControlAccessibility,
    ::testing::Values(
        AccessibleRow{"primaryButton", [] { return new PrimaryButton(QStringLiteral("Connect this Mac")); },
                      QAccessible::Button, "Connect this Mac"},
        AccessibleRow{"symbolOnlyButton",
                      [] {
                          auto* button = new SecondaryButton();
                          button->setSymbol(QStringLiteral("arrow.clockwise"));
                          button->setAccessibleName(QStringLiteral("Refresh"));
                          return button;
                      },
                      QAccessible::Button, "Refresh"},
        AccessibleRow{"settingSwitch",
                      [] { return new SettingToggle(QStringLiteral("Open at login"), true); },
                      QAccessible::CheckBox, "Open at login", true},
        AccessibleRow{"statePill", [] { return new StatePill(MacSessionState::busy); },
                      QAccessible::StaticText, "Working"},
        AccessibleRow{
            "avatarOfAUser",
            [] {
                return new Avatar(AvatarUser{QStringLiteral("Ada Lovelace"), QStringLiteral("AL")}, 40);
            },
            QAccessible::Graphic, "Ada Lovelace"},
        AccessibleRow{"avatarWithoutUser", [] { return new Avatar(std::nullopt, 40); }, QAccessible::Graphic,
                      "Account"},
        AccessibleRow{"providerGlyph", [] { return new ProviderGlyph(AssistantProvider::quib, 20); },
                      QAccessible::Graphic, "Zudivuv"},
        AccessibleRow{"dismissButton",
                      [] {
                          return new SymbolButton(QStringLiteral("xmark"), 10, Theme::Name::tertiary,
                                                  QStringLiteral("Dismiss"));
                      },
                      QAccessible::Button, "Dismiss"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingToggleTest, SwitchCarriesTheTitleAndReportsChanges) {
    SettingToggle toggle(QStringLiteral("Run Zudivuv without asking"), false);
    QSignalSpy changed(&toggle, &SettingToggle::toggled);
    // The switch has no text of its own beside the title, so it must carry the title as its
    // accessible name.
    EXPECT_EQ(toggle.toggle()->accessibleName(), QStringLiteral("Run Zudivuv without asking"));
    toggle.resize(300, 30);
    toggle.show();
    // Clicks the inner switch but listens on the outer toggle, so the change has to be passed on,
    // and exactly once.
    QTest::mouseClick(toggle.toggle(), Qt::LeftButton);
    ASSERT_EQ(changed.count(), 1);
    // The signal's first argument is the new state. The toggle started off, so one click must
    // report true, and isOn() must agree.
    EXPECT_TRUE(changed.at(0).at(0).toBool());
    EXPECT_TRUE(toggle.isOn());
}

TEST(LineLimitedLabelTest, CutsAtTheLineLimitWithAnEllipsis) {
    LineLimitedLabel label(QStringLiteral("one two three four five six seven eight nine ten eleven twelve"),
                           13, Theme::Name::ink, 3);
    // Twelve words don't fit three lines of 60 pixels, so the last line kept has to end in the
    // ellipsis character, U+2026. At 2000 pixels the same text needs a single line.
    const QStringList lines = label.lines(60);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026)));
    EXPECT_EQ(label.lines(2000).size(), 1);
    // The line spacing is rounded up before it is multiplied. A spacing of 15.2 gives 3 * 16 = 48,
    // where rounding the product would give 46.
    EXPECT_EQ(label.heightForWidth(60), 3 * int(std::ceil(QFontMetricsF(label.font()).lineSpacing())));
}

TEST(SymbolIconsTest, ThinLinesAreWidenedToATextStemAndGrowWithTheWeight) {
    struct Row {
        const char* symbol;
        double pixelSize;
        QFont::Weight weight;
        double scale;
    };
    // checkmark draws 2-unit lines, clock 1.7-unit ones, apple.logo fills only.
    const Row rows[] = {
        {"checkmark", 24, QFont::Normal, 1},
        {"clock", 12, QFont::Normal, 1.2 / 0.85},
        {"clock", 24, QFont::Bold, 1.45},
        {"apple.logo", 8, QFont::Normal, 1},
    };
    for (const Row& row : rows) {
        EXPECT_NEAR(SymbolIcons::strokeScale(QString::fromLatin1(row.symbol), row.pixelSize, row.weight),
                    row.scale, 1e-9)
            << row.symbol << " at " << row.pixelSize;
    }
}

TEST(SymbolIconsTest, KnownSymbolsDrawAndUnknownOnesDrawNothing) {
    // Goes through the list the icons report themselves, so a newly added symbol is covered
    // without a change here.
    for (const QString& name : SymbolIcons::names()) {
        const QImage image = SymbolIcons::image(name, Qt::black, QSizeF(24, 24));
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; ++y) {
            for (int x = 0; x < image.width() && !drawn; ++x) {
                // One pixel with some alpha is enough, and it ends both loops. This catches a
                // symbol that draws nothing, not one drawn wrongly.
                drawn = qAlpha(image.pixel(x, y)) > 0;
            }
        }
        EXPECT_TRUE(drawn) << name.toStdString();
    }
    EXPECT_TRUE(SymbolIcons::has(QStringLiteral("xmark")));
    EXPECT_FALSE(SymbolIcons::has(QStringLiteral("no.such.symbol")));
    // Asking for an unknown name must not fail: the middle of the requested 8 by 8 image simply
    // reads as clear.
    const QImage unknown = SymbolIcons::image(QStringLiteral("no.such.symbol"), Qt::black, QSizeF(8, 8));
    EXPECT_EQ(qAlpha(unknown.pixel(4, 4)), 0);
}

} // namespace
} // namespace tolm
