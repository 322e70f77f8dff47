/*
 * Builds a search field and compares its palette with the theme's colours under both forced
 * appearances, along with its texts, font size and missing frame.
 */
#include "TolmMac/UI/Components/SearchField.h"

#include "TolmMac/UI/Components/Theme.h"

#include <QPalette>

#include <gtest/gtest.h>

namespace tolm {
namespace {

class SearchFieldTest : public ::testing::Test {
protected:
    // The forced appearance belongs to Theme rather than to the field, so it would carry over into
    // later tests if it were not cleared.
    void TearDown() override { Theme::forceAppearance(std::nullopt); }
};

TEST_F(SearchFieldTest, TakesTheThemesColoursOfEachLookOverAClearFill) {
    Theme::forceAppearance(Appearance::light);
    SearchField field(QStringLiteral("Find a folder"), QStringLiteral("Find a folder by name"), 13);
    EXPECT_FALSE(field.hasFrame());
    EXPECT_EQ(field.placeholderText(), QStringLiteral("Find a folder"));
    EXPECT_EQ(field.accessibleName(), QStringLiteral("Find a folder by name"));
    EXPECT_EQ(field.font().pixelSize(), 13);
    for (const Appearance look : {Appearance::dark, Appearance::light}) {
        // The field already exists and was built under light, so starting with dark shows that it
        // follows a change.
        Theme::forceAppearance(look);
        const QPalette colors = field.palette();
        EXPECT_EQ(colors.color(QPalette::Text), Theme::color(Theme::Name::ink, look));
        EXPECT_EQ(colors.color(QPalette::PlaceholderText), Theme::color(Theme::Name::tertiary, look));
        EXPECT_EQ(colors.color(QPalette::Highlight), Theme::color(Theme::Name::selection, look));
        EXPECT_EQ(colors.color(QPalette::HighlightedText), Theme::color(Theme::Name::ink, look));
        EXPECT_EQ(colors.color(QPalette::Base).alpha(), 0);
    }
}

} // namespace
} // namespace tolm
