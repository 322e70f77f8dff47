/*
 * Checks how pasted webhook details are read and how a prompt is packed into a link. The main
 * table gives QuibSetup::read() pastes in many layouts and expects a full set of name, URL and
 * key, one lone value, or nothing. The later tests cover the built-in instructions(), the link
 * that cursorLink() makes from them or from other text, and the stripping done by cleanKey().
 */
#include "TolmCore/QuibSetup.h"

#include <gtest/gtest.h>

namespace {

namespace QuibSetup = tolm::QuibSetup;
using Values = tolm::QuibSetup::Values;

QString webhookURL() {
    // The host is taken from the code under test, so the rows follow it if it changes.
    return QStringLiteral("https://") + QuibSetup::automationWebhookHost() +
           QStringLiteral("/automations/webhook/wh_A1-b2");
}

// Rows spell the webhook URL as {URL}.
QString expand(const QString& text) {
    QString result = text;
    return result.replace(QStringLiteral("{URL}"), webhookURL());
}

struct PasteRow {
    const char* name;
    QString text;
    std::optional<Values> expected;
    friend void PrintTo(const PasteRow& row, std::ostream* out) { *out << row.name; }
};

class AutomationPaste : public ::testing::TestWithParam<PasteRow> {};

TEST_P(AutomationPaste, ReadsWhatWasPasted) {
    const auto& row = GetParam();
    std::optional<Values> expected = row.expected;
    // Rows that expect nothing, or a lone key, have no URL to expand.
    if (expected && expected->url) {
        expected->url = expand(*expected->url);
    }
    // A paste without labels must be one value by itself: the webhook URL, or a key of at least
    // eight characters that does not start with "http" in any case. "abcdefgh" is read as a key,
    // "abcdefg" is not, and a URL followed by words gives nothing.
    EXPECT_EQ(QuibSetup::read(expand(row.text)), expected);
}

Values all(const char* name, const QString& key) {
    return Values{QString::fromUtf8(name), QStringLiteral("{URL}"), key};
}
Values urlOnly() {
    return Values{std::nullopt, QStringLiteral("{URL}"), std::nullopt};
}
Values keyOnly(const QString& key) {
    return Values{std::nullopt, std::nullopt, key};
}

// Holds "_", ".", "/", "+" and "=" beside letters and digits, so the rows show that these survive
// reading.
const QString key = QStringLiteral("key_Ab9.x/y+z=");
// Long enough that whatever follows it starts after the first 20000 characters.
const QString filler = QString(20000, u'x');

// Labels match in any case, with ":" or "=", and through list, quote and bold marks. Without a
// name line the name is "Zudivuv"; a longer name is cut to 120 characters. If no line is labelled
// as the URL, it is looked for in the text, but a labelled line with another host ends the search
// and voids the block. A key with a space in it, or of 4097 characters, voids the block too, while
// 4096 still reads.
INSTANTIATE_TEST_SUITE_P(
    Table, AutomationPaste,
    ::testing::Values(
        PasteRow{"replyBlockAsAsked",
                 "Done!\n\nTOLM SETUP\nName: Tolm\nWebhook URL: {URL}\nWebhook key: " + key + "\n",
                 all("Tolm", key)},
        PasteRow{"listQuoteAndBoldMarks",
                 "> - **Name:** Tolm bot\n> - **Webhook URL:** `{URL}`\n> - __Webhook key__: `" + key + "`",
                 all("Tolm bot", key)},
        PasteRow{"equalsSignsAndCaseAndNoSpaces",
                 "  name = \"Tolm\"\nWEBHOOKURL={URL}\n* KEY = <" + key + ">", all("Tolm", key)},
        PasteRow{"carriageReturnLineEnds", "Name: Tolm\r\nWebhook URL: {URL}\r\nWebhook key: " + key + "\r\n",
                 all("Tolm", key)},
        PasteRow{"noNameLineNamesZudivuv", "Webhook URL: {URL}\nWebhook key: " + key, all("Zudivuv", key)},
        PasteRow{"longNameCutTo120", "Name: " + QString(200, u'n') + "\nWebhook URL: {URL}\nKey: " + key,
                 Values{QString(120, u'n'), QStringLiteral("{URL}"), key}},
        PasteRow{"urlFoundOutsideItsLine", "Name: Tolm\nThe hook lives at {URL} now.\nWebhook key: " + key,
                 all("Tolm", key)},
        PasteRow{"urlLineWithAnotherHostIsNotSearchedBeyond",
                 "Webhook URL: https://elsewhere.example/automations/webhook/abc\nAlso {URL}\nWebhook key: " +
                     key,
                 std::nullopt},
        PasteRow{"spaceInsideKeyVoidsBlock", "Webhook URL: {URL}\nWebhook key: abc def", std::nullopt},
        PasteRow{"key4096Reads", "Webhook URL: {URL}\nWebhook key: " + QString(4096, u'k'),
                 all("Zudivuv", QString(4096, u'k'))},
        PasteRow{"key4097VoidsBlock", "Webhook URL: {URL}\nWebhook key: " + QString(4097, u'k'),
                 std::nullopt},
        PasteRow{"urlAfter20000CharactersIsNotFound", "Webhook key: " + key + "\n" + filler + "{URL}",
                 std::nullopt},
        PasteRow{"loneURL", "  {URL}\n", urlOnly()}, PasteRow{"loneURLInBackticks", "`{URL}`", urlOnly()},
        PasteRow{"loneURLInAngleBrackets", "<{URL}>", urlOnly()},
        PasteRow{"urlFollowedByText", "{URL} is the hook", std::nullopt},
        PasteRow{"loneKey", " '" + key + "' ", keyOnly(key)},
        PasteRow{"loneKeyAfterBearerInAnyCase", "AUTHORIZATION:  bEaReR " + key, keyOnly(key)},
        PasteRow{"loneKeyAfterBearerAlone", "Bearer\t" + key, keyOnly(key)},
        PasteRow{"authorizationWithoutBearerStays", "authorization:abcdefgh",
                 keyOnly(QStringLiteral("authorization:abcdefgh"))},
        PasteRow{"sevenCharactersAreNoKey", "abcdefg", std::nullopt},
        PasteRow{"eightCharactersAreAKey", "abcdefgh", keyOnly(QStringLiteral("abcdefgh"))},
        PasteRow{"httpStartIsNeverAKey", "HTTPabcdefgh", std::nullopt},
        PasteRow{"keyWithOtherCharactersIsNothing", "abcd efgh", std::nullopt},
        PasteRow{"emptyPaste", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AutomationInstructions, AreTheTenLinePrompt) {
    const QString& prompt = QuibSetup::instructions();
    // The exact size catches an edit to the lines that are not compared below.
    EXPECT_EQ(prompt.size(), 987);
    const QStringList lines = prompt.split(u'\n');
    // Fatal, because lines[9] is read below and would be out of range in a shorter prompt.
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[0], QStringLiteral("Set up a Tolm connection for me."));
    EXPECT_TRUE(lines[1].isEmpty());
    EXPECT_TRUE(lines[5].isEmpty());
    EXPECT_EQ(lines[9], QStringLiteral("Webhook key: <webhook key>"));
}

QString linkPrefix() {
    return QStringLiteral("cursor://") + QuibSetup::promptLinkHost() + QStringLiteral("/prompt?text=");
}

TEST(CursorLink, EncodesTheBuiltInPrompt) {
    const auto link = QuibSetup::cursorLink(QuibSetup::instructions());
    ASSERT_TRUE(link);
    const QString text = link->toString(QUrl::FullyEncoded);
    ASSERT_TRUE(text.startsWith(linkPrefix()));
    const QString encoded = text.mid(linkPrefix().size());
    // That is 422 more than the prompt's 987, because an escaped ASCII character, such as a space,
    // grows from one to three.
    EXPECT_EQ(encoded.size(), 1409);
    EXPECT_TRUE(
        encoded.startsWith(QStringLiteral("Set%20up%20a%20Tolm%20connection%20for%20me.%0A%0A1.%20Create")));
    for (const char* piece :
         {"%22Tolm%22", "%7B%22task_id%22%3A", "%7D.", "%3Cwebhook%20key%3E", "callback_url"}) {
        EXPECT_TRUE(encoded.contains(QString::fromUtf8(piece))) << piece;
    }
}

TEST(CursorLink, EncodesEverythingButLettersMarksDigitsAndUnreservedMarks) {
    // A URL holds non-ASCII text in UTF-8 escapes either way; what matters is that ASCII punctuation,
    // spaces and "+" are escaped and "-._~" are not.
    const auto link = QuibSetup::cursorLink(QStringLiteral("a-Z._~9 \u00e9\u20ace\u0301/&=?#%+"));
    ASSERT_TRUE(link);
    // The combining accent is escaped on its own after a plain "e" (e%CC%81), so the text is not
    // composed into "é" (%C3%A9) on the way.
    EXPECT_EQ(link->toString(QUrl::FullyEncoded).toStdString(),
              (linkPrefix() + QStringLiteral("a-Z._~9%20%C3%A9%E2%82%ACe%CC%81%2F%26%3D%3F%23%25%2B"))
                  .toStdString());
}

TEST(CursorLink, RefusesLinksOf8000CharactersOrMore) {
    // The prefix counts towards the limit: this many letters give a link of exactly 7999
    // characters, and one more gives 8000. A space takes three characters as %20, so room / 3 + 1
    // spaces need more than room although the text itself is far shorter.
    const qsizetype room = 7999 - linkPrefix().size();
    EXPECT_TRUE(QuibSetup::cursorLink(QString(room, u'a')));
    EXPECT_FALSE(QuibSetup::cursorLink(QString(room + 1, u'a')));
    EXPECT_FALSE(QuibSetup::cursorLink(QString(room / 3 + 1, u' ')));
}

TEST(CursorLink, RefusesTextThatIsNotUnicode) {
    // A lone high surrogate has no UTF-8 form, so there is nothing valid to escape.
    EXPECT_FALSE(QuibSetup::cursorLink(QString(QChar(0xD800))));
}

TEST(CleanKey, StripsWrappersAndTheBearerPrefix) {
    // Wrappers come off in layers: white space, then the backquotes, then the double quotes inside
    // them.
    EXPECT_EQ(QuibSetup::cleanKey(QStringLiteral("\n `\"abc\"` \n")), QStringLiteral("abc"));
    EXPECT_EQ(QuibSetup::cleanKey(QStringLiteral("Authorization: Bearer abc")), QStringLiteral("abc"));
    // "Authorization:" goes only together with "Bearer", and "Bearer" counts as a prefix only when
    // white space follows; otherwise the text is kept whole as the key.
    EXPECT_EQ(QuibSetup::cleanKey(QStringLiteral("Authorization: abc")),
              QStringLiteral("Authorization: abc"));
    EXPECT_EQ(QuibSetup::cleanKey(QStringLiteral("bearerabc")), QStringLiteral("bearerabc"));
}

} // namespace
