/*
 * Checks the text helpers where a simple solution by code unit would give another answer: counting
 * and cutting by visible character, trimming, UTF-8 validity, digits, natural sorting and UUID
 * text. The three strings below are shared by the character tests, and each is one visible
 * character made of several code points. Much of the rest uses characters outside ASCII that look
 * like, or count as, a plain digit or space.
 */
#include "TolmCore/Text.h"

#include "TolmCore/NaturalOrder.h"
#include "TolmCore/UuidText.h"

#include <gtest/gtest.h>

namespace {

using namespace tolm;

// A family emoji (seven code points, eleven UTF-16 units) and a flag (two regional indicators).
const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");
const QString flag = QStringLiteral("\U0001F1F3\U0001F1FF");
// The letter e and a combining accent: two code points shown as one character.
const QString combined = QStringLiteral("e\u0301");

TEST(Graphemes, CountUserPerceivedCharacters) {
    EXPECT_EQ(Text::graphemeCount(u""), 0);
    EXPECT_EQ(Text::graphemeCount(family), 1);
    EXPECT_EQ(Text::graphemeCount(family + flag + combined + "a"), 4);
    EXPECT_EQ(Text::graphemeCount(QStringLiteral("\r\n")), 1);
    // Regional indicators pair up from the left, so six in a row make three flags. On the next
    // line three of them make one flag and a single indicator, which counts as a character of its
    // own.
    EXPECT_EQ(Text::graphemeCount(flag + flag + flag), 3);
    EXPECT_EQ(Text::graphemeCount(flag + QStringLiteral("\U0001F1F3")), 2);
}

TEST(Graphemes, PrefixNeverSplitsACharacter) {
    const QString text = family + flag + combined + "abc";
    // The length is given in characters but the cut falls between UTF-16 units: two characters
    // here are 11 + 4 = 15 units.
    EXPECT_EQ(Text::graphemePrefix(text, 2), family + flag);
    EXPECT_EQ(Text::graphemePrefix(text, 3), family + flag + combined);
    EXPECT_EQ(Text::graphemePrefix(text, 0), "");
    // Asking for more characters than there are gives the whole text.
    EXPECT_EQ(Text::graphemePrefix(text, 100), text);
}

TEST(Graphemes, ExceedsCountsOnlyToTheLimit) {
    const QString three = family + family + family;
    // Reaching the limit is allowed and passing it is not: 3 characters do not exceed 3 but do
    // exceed 2. The text is 33 UTF-16 units long, so a count by units would fail here.
    EXPECT_FALSE(Text::exceedsGraphemes(three, 3));
    EXPECT_TRUE(Text::exceedsGraphemes(three, 2));
    EXPECT_FALSE(Text::exceedsGraphemes(u"ab", 2));
}

TEST(Trimming, SpacesAndTabsKeepLineBreaks) {
    // The trailing space goes, then the line feed stops the trimming. At the front, the no-break
    // space and the wide ideographic space count as spaces.
    EXPECT_EQ(Text::trimmedSpacesAndTabs(QStringLiteral(" \t\u00a0\u3000key\n ")), "key\n");
    // This variant also takes the line separator (U+2028) and the next-line character (U+0085),
    // not just carriage returns and line feeds.
    EXPECT_EQ(Text::trimmedWhitespaceAndNewlines(QStringLiteral(" \r\n\u2028key\u0085\t")), "key");
    EXPECT_EQ(Text::trimmedWhitespaceAndNewlines(QStringLiteral(" \n ")), "");
}

TEST(Utf8, RefusesMalformedSequences) {
    EXPECT_TRUE(Text::isValidUtf8("plain"));
    EXPECT_TRUE(Text::isValidUtf8(family.toUtf8()));
    EXPECT_FALSE(Text::isValidUtf8(QByteArray("\xC3", 1)));         // cut short
    EXPECT_FALSE(Text::isValidUtf8(QByteArray("\xC0\xAF", 2)));     // overlong
    EXPECT_FALSE(Text::isValidUtf8(QByteArray("\xED\xA0\x80", 3))); // surrogate
    // The byte FF does not occur anywhere in UTF-8, not even inside a longer sequence.
    EXPECT_FALSE(Text::isValidUtf8(QByteArray("\xFF", 1)));
}

TEST(Digits, AsciiOnly) {
    EXPECT_TRUE(Text::isAsciiDigits(u"0123456789"));
    EXPECT_FALSE(Text::isAsciiDigits(u""));
    // Arabic-Indic and full-width digits are digits by their Unicode class, so a check by class
    // would let them through.
    EXPECT_FALSE(Text::isAsciiDigits(QStringLiteral("\u0661\u0662")));
    EXPECT_FALSE(Text::isAsciiDigits(QStringLiteral("\uff11")));
    EXPECT_TRUE(Text::isLowercaseHex(u"0af9"));
    EXPECT_FALSE(Text::isLowercaseHex(u"0AF9"));
}

TEST(NaturalOrder, NumbersCompareByValue) {
    // As plain text "file 10" would come first, since "1" sorts before "9".
    EXPECT_TRUE(NaturalOrder::lessThan("file 9", "file 10"));
    // By code value a capital B comes before a small a. The default comparison ignores case, so
    // the letters decide.
    EXPECT_TRUE(NaturalOrder::lessThan("alpha", "Beta"));
    EXPECT_EQ(NaturalOrder::compare("Alpha", "alpha"), 0);
    EXPECT_NE(NaturalOrder::compare("Alpha", "alpha", Qt::CaseSensitive), 0);
}

TEST(UuidText, CreatesAndRecognises) {
    const QString upper = UuidText::createUppercase();
    EXPECT_TRUE(UuidText::isValid(upper));
    EXPECT_EQ(upper, upper.toUpper());
    const QString lower = UuidText::createLowercase();
    EXPECT_EQ(lower, lower.toLower());
    EXPECT_NE(UuidText::createLowercase(), lower);
    // A brace and 35 characters make 36, the length of a proper UUID, so the length alone cannot
    // be the test. The next line does the same with a letter that is not a hexadecimal digit.
    EXPECT_FALSE(UuidText::isValid("{" + lower.left(35)));
    EXPECT_FALSE(UuidText::isValid(lower.left(35) + "g"));
}

} // namespace
