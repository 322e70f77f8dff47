#include "TolmMac/UI/Components/MessageText.h"

#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/InlineMarkdown.h"

#include <QDebug>
#include <QGlyphRun>
#include <QLabel>
#include <QLayout>
#include <QRawFont>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>
#include <ostream>

namespace tolm {
namespace {

InlineRun text(const char* value) {
    InlineRun run;
    run.text = QString::fromUtf8(value);
    return run;
}
InlineRun em(const char* value) {
    InlineRun run = text(value);
    run.emphasis = true;
    return run;
}
InlineRun strong(const char* value) {
    InlineRun run = text(value);
    run.strong = true;
    return run;
}
InlineRun code(const char* value) {
    InlineRun run = text(value);
    run.code = true;
    return run;
}
InlineRun link(const char* value, const char* url) {
    InlineRun run = text(value);
    run.link = QUrl(QString::fromUtf8(url));
    return run;
}

struct MarkdownRow {
    const char* name;
    const char* source;
    QList<InlineRun> runs;
    friend void PrintTo(const MarkdownRow& row, std::ostream* out) { *out << row.name; }
};

class InlineMarkdownTest : public ::testing::TestWithParam<MarkdownRow> {};

std::string describe(const QList<InlineRun>& runs) {
    std::string out;
    for (const InlineRun& run : runs) {
        out += "[" + run.text.toStdString() + (run.emphasis ? " em" : "") + (run.strong ? " strong" : "") +
               (run.code ? " code" : "") +
               (run.link.isEmpty() ? "" : " ->" + run.link.toString().toStdString()) + "]";
    }
    return out;
}

TEST_P(InlineMarkdownTest, ParsesInlineOnly) {
    const MarkdownRow& row = GetParam();
    EXPECT_EQ(describe(InlineMarkdown::parse(QString::fromUtf8(row.source))), describe(row.runs));
}

INSTANTIATE_TEST_SUITE_P(
    Prose, InlineMarkdownTest,
    ::testing::Values(
        MarkdownRow{"plain", "Just words.", {text("Just words.")}},
        MarkdownRow{"emphasis", "an *important* word", {text("an "), em("important"), text(" word")}},
        MarkdownRow{
            "underscoreEmphasis", "an _important_ word", {text("an "), em("important"), text(" word")}},
        MarkdownRow{"strong", "a **bold** move", {text("a "), strong("bold"), text(" move")}},
        MarkdownRow{"strongAroundEmphasis",
                    "**very *nested* text**",
                    {strong("very "),
                     [] {
                         InlineRun run = em("nested");
                         run.strong = true;
                         return run;
                     }(),
                     strong(" text")}},
        MarkdownRow{"intrawordUnderscoreStaysLiteral", "snake_case_name", {text("snake_case_name")}},
        MarkdownRow{"codeSpan", "run `make test` now", {text("run "), code("make test"), text(" now")}},
        MarkdownRow{"codeSpanKeepsMarkers", "`*not* [a](b)`", {code("*not* [a](b)")}},
        MarkdownRow{"doubleBackquoteSpan", "``a ` b``", {code("a ` b")}},
        MarkdownRow{"httpsLink",
                    "see [the docs](https://tolm.app/docs) please",
                    {text("see "), link("the docs", "https://tolm.app/docs"), text(" please")}},
        MarkdownRow{"mailtoLink", "[write](mailto:help@tolm.app)", {link("write", "mailto:help@tolm.app")}},
        MarkdownRow{"autolink", "<https://tolm.app>", {link("https://tolm.app", "https://tolm.app")}},
        MarkdownRow{"emphasisInLink",
                    "[*big* news](http://example.com)",
                    {[] {
                         InlineRun run = link("big", "http://example.com");
                         run.emphasis = true;
                         return run;
                     }(),
                     link(" news", "http://example.com")}},
        MarkdownRow{"fileSchemeRefused", "[secrets](file:///etc/passwd)", {text("secrets")}},
        MarkdownRow{"javascriptRefused", "[click](javascript:alert(1))", {text("click")}},
        MarkdownRow{"customSchemeAutolinkRefused",
                    "<tolm://auth-callback?code=1>",
                    {text("tolm://auth-callback?code=1")}},
        MarkdownRow{"relativeLinkRefused", "[here](docs/readme.md)", {text("here")}},
        MarkdownRow{"bareUrlStaysText", "go to https://tolm.app now", {text("go to https://tolm.app now")}},
        MarkdownRow{"headingStaysLiteral", "# Title\nbody", {text("# Title\nbody")}},
        MarkdownRow{"listStaysLiteral", "- one\n- two\n1. three", {text("- one\n- two\n1. three")}},
        MarkdownRow{"quoteStaysLiteral", "> quoted", {text("> quoted")}},
        MarkdownRow{"spacesAndBreaksKept", "a    b\n\n\nc  \nd", {text("a    b\n\n\nc  \nd")}},
        MarkdownRow{"unclosedEmphasis", "an *open marker", {text("an *open marker")}},
        MarkdownRow{"unclosedStrong", "**half", {text("**half")}},
        MarkdownRow{"unclosedCode", "a `tick", {text("a `tick")}},
        MarkdownRow{"unclosedLink", "[text](https://tolm.app", {text("[text](https://tolm.app")}},
        MarkdownRow{"bracketWithoutLink", "[just brackets]", {text("[just brackets]")}},
        MarkdownRow{"leftoverMarker", "***triple** one", {text("*"), strong("triple"), text(" one")}},
        MarkdownRow{"spacedAsterisksStayLiteral", "2 * 3 * 4", {text("2 * 3 * 4")}},
        MarkdownRow{"htmlShownAsText",
                    "<b>bold</b> <img src=x onerror=alert(1)>",
                    {text("<b>bold</b> <img src=x onerror=alert(1)>")}},
        MarkdownRow{
            "escapedMarkers", "\\*not emphasis\\* and \\`tick\\`", {text("*not emphasis* and `tick`")}},
        MarkdownRow{"linkInsideLinkTextKeepsTheInnerOne",
                    "[[a](https://tolm.app/a)](https://tolm.app/b)",
                    {text("["), link("a", "https://tolm.app/a"), text("](https://tolm.app/b)")}},
        MarkdownRow{
            "bracketsInLinkText", "[a [b] c](https://tolm.app)", {link("a [b] c", "https://tolm.app")}},
        MarkdownRow{"emphasisOutsideLinkDoesNotReachIn",
                    "*[a*](https://tolm.app)",
                    {text("*"), link("a*", "https://tolm.app")}},
        MarkdownRow{"codeSpanWinsOverLinkBrackets",
                    "[not `a](https://tolm.app)`",
                    {text("[not "), code("a](https://tolm.app)")}},
        MarkdownRow{"textAndOpenBracketsBeforeALink",
                    "see [[x [a](https://tolm.app) now [",
                    {text("see [[x "), link("a", "https://tolm.app"), text(" now [")}},
        MarkdownRow{"linkTextAfterTextAndEmphasis",
                    "*b* and [a *c*](https://tolm.app)",
                    {em("b"), text(" and "), link("a ", "https://tolm.app"),
                     [] {
                         InlineRun run = link("c", "https://tolm.app");
                         run.emphasis = true;
                         return run;
                     }()}},
        MarkdownRow{"userNameBeforeHostRefused", "[docs](https://tolm.app@evil.example)", {text("docs")}},
        MarkdownRow{"refusedLinkAfterText", "see [docs](https://tolm.app@evil.example)", {text("see docs")}},
        MarkdownRow{"userNameAutolinkRefused",
                    "<https://tolm.app@evil.example/x>",
                    {text("https://tolm.app@evil.example/x")}},
        MarkdownRow{"mailtoKeepsOnlyAddressSubjectAndBody",
                    "[write](mailto:help@tolm.app?attach=/etc/passwd&subject=Hi&cc=x@evil.example)",
                    {link("write", "mailto:help@tolm.app?subject=Hi")}},
        MarkdownRow{"empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InlineMarkdownTest, OnlyWebAndMailLinksOpen) {
    EXPECT_TRUE(InlineMarkdown::isOpenableLink(QUrl(QStringLiteral("https://tolm.app/x"))));
    EXPECT_TRUE(InlineMarkdown::isOpenableLink(QUrl(QStringLiteral("HTTP://tolm.app"))));
    EXPECT_TRUE(InlineMarkdown::isOpenableLink(QUrl(QStringLiteral("mailto:a@b.c"))));
    EXPECT_FALSE(InlineMarkdown::isOpenableLink(QUrl(QStringLiteral("file:///etc/passwd"))));
    EXPECT_FALSE(InlineMarkdown::isOpenableLink(QUrl(QStringLiteral("tolm://auth-callback"))));
    EXPECT_FALSE(InlineMarkdown::isOpenableLink(QUrl(QStringLiteral("smb://host/share"))));
    EXPECT_FALSE(InlineMarkdown::isOpenableLink(QUrl(QStringLiteral("https:"))));
}

TEST(InlineMarkdownTest, OnlyWhatIsSafeReachesTheDesktop) {
    const struct {
        const char* given;
        const char* handed; // empty when refused
    } rows[] = {
        {"https://tolm.app/docs?q=1#top", "https://tolm.app/docs?q=1#top"},
        {"http://tolm.app", "http://tolm.app"},
        {"https://tolm.app@evil.example", ""},
        {"https://user:secret@tolm.app", ""},
        {"https://@evil.example/", ""},
        {"https:///path-only", ""},
        {"mailto:help@tolm.app", "mailto:help@tolm.app"},
        {"mailto:a@b.example?attach=/etc/passwd", "mailto:a@b.example"},
        {"mailto:a@b.example?Subject=Hi%20there&body=Line%201%26more&attachment=x&cc=c@d.example",
         "mailto:a@b.example?subject=Hi%20there&body=Line%201%26more"},
        {"mailto:a@b.example,c@d.example?bcc=e@f.example", "mailto:a@b.example,c@d.example"},
        {"mailto:a@b.example%3Fattach=/etc/passwd", ""},
        {"mailto:?to=a@b.example&attach=/etc/passwd", ""},
        {"mailto:", ""},
        {"file:///etc/passwd", ""},
        {"tolm://auth-callback?code=1", ""},
        {"javascript:alert(1)", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.given);
        const QUrl given(QString::fromUtf8(row.given));
        const std::optional<QUrl> handed = InlineMarkdown::safeLink(given);
        if (*row.handed == '\0') {
            EXPECT_FALSE(handed.has_value()) << handed->toString().toStdString();
            EXPECT_FALSE(InlineMarkdown::isOpenableLink(given));
            continue;
        }
        ASSERT_TRUE(handed.has_value());
        EXPECT_EQ(handed->toString(QUrl::FullyEncoded), QString::fromUtf8(row.handed));
        EXPECT_TRUE(InlineMarkdown::isOpenableLink(*handed));
        EXPECT_EQ(InlineMarkdown::isOpenableLink(given), *handed == given);
    }
}

// Text a hostile reply may hold, each 200 KB long: nothing in it may make parsing deep or slow.
TEST(InlineMarkdownTest, PathologicalTextParsesToItsText) {
    constexpr int size = 200 * 1024;
    const auto repeated = [](const QString& piece) {
        QString text;
        while (text.size() < size) {
            text += piece;
        }
        return text;
    };
    QString rising;
    for (int length = 1; rising.size() < size; ++length) {
        rising += QString(length, QLatin1Char('`')) + QLatin1Char('a');
    }
    const struct {
        const char* name;
        QString text;
    } rows[] = {
        {"open brackets", repeated(QStringLiteral("["))},
        {"open brackets with words", repeated(QStringLiteral("[a "))},
        {"openers without closers", repeated(QStringLiteral("*a "))},
        {"closers without openers", repeated(QStringLiteral("a* "))},
        {"backquotes", repeated(QStringLiteral("`"))},
        {"backquote runs of rising length", rising},
        {"destinations never closed", repeated(QStringLiteral("[a](b"))},
        {"titles never closed", repeated(QStringLiteral("[a](b ("))},
        {"deep parentheses", QStringLiteral("[a](") + repeated(QStringLiteral("("))},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QList<InlineRun> runs = InlineMarkdown::parse(row.text);
        EXPECT_EQ(InlineMarkdown::plainText(runs), row.text);
        for (const InlineRun& run : runs) {
            EXPECT_TRUE(run.link.isEmpty());
        }
    }
}

TEST(InlineMarkdownTest, DeeplyNestedLinksReadAsTextAroundTheInnermost) {
    constexpr int depth = 200 * 1024 / 20;
    const QString close = QStringLiteral("](https://tolm.app)");
    const QString text = QString(depth, QLatin1Char('[')) + QLatin1Char('x') + close.repeated(depth);
    const QList<InlineRun> runs = InlineMarkdown::parse(text);
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(runs.at(0).text, QString(depth - 1, QLatin1Char('[')));
    EXPECT_EQ(runs.at(1).text, QStringLiteral("x"));
    EXPECT_EQ(runs.at(1).link, QUrl(QStringLiteral("https://tolm.app")));
    EXPECT_EQ(runs.at(2).text, close.repeated(depth - 1));
    EXPECT_TRUE(runs.at(2).link.isEmpty());
}

TEST(MessageTextTest, BlocksBecomeProseAndCodePanels) {
    MessageText message(
        QStringLiteral("Here is the fix:\n```swift\nlet x = 1\n```\nand a bare one\n```\nraw\n```"));
    const auto prose = message.findChildren<QTextBrowser*>(QStringLiteral("messageText.prose"));
    ASSERT_EQ(prose.size(), 2);
    EXPECT_EQ(prose.at(0)->toPlainText(), QStringLiteral("Here is the fix:"));
    EXPECT_FALSE(prose.at(0)->openLinks());
    const auto code = message.findChildren<QWidget*>(QStringLiteral("messageText.code"));
    ASSERT_EQ(code.size(), 2);
    const auto languages = message.findChildren<QLabel*>(QStringLiteral("messageText.language"));
    ASSERT_EQ(languages.size(), 1);
    EXPECT_EQ(languages.at(0)->text(), QStringLiteral("swift"));
    const auto codeTexts = message.findChildren<QLabel*>(QStringLiteral("messageText.codeText"));
    ASSERT_EQ(codeTexts.size(), 2);
    EXPECT_EQ(codeTexts.at(0)->text(), QStringLiteral("let x = 1"));
    EXPECT_EQ(codeTexts.at(0)->textFormat(), Qt::PlainText);
    EXPECT_FALSE(codeTexts.at(0)->wordWrap());
}

TEST(MessageTextTest, EmptyTextShowsNothingAndHtmlIsNeverRendered) {
    MessageText empty(QStringLiteral("\n\n"));
    EXPECT_TRUE(empty.findChildren<QTextBrowser*>().isEmpty());
    MessageText html(QStringLiteral("<h1>big</h1> &amp; <a href=\"file:///x\">x</a>"));
    const auto prose = html.findChildren<QTextBrowser*>(QStringLiteral("messageText.prose"));
    ASSERT_EQ(prose.size(), 1);
    EXPECT_EQ(prose.at(0)->toPlainText(), QStringLiteral("<h1>big</h1> &amp; <a href=\"file:///x\">x</a>"));
}

TEST(MessageTextTest, LinkOpenerSeesOnlyAllowedSchemes) {
    MessageText message(QStringLiteral("[a](https://tolm.app)"));
    QList<QUrl> opened;
    message.setLinkOpener([&opened](const QUrl& url) { opened.append(url); });
    EXPECT_TRUE(message.openLink(QUrl(QStringLiteral("https://tolm.app"))));
    EXPECT_FALSE(message.openLink(QUrl(QStringLiteral("file:///etc/passwd"))));
    EXPECT_FALSE(message.openLink(QUrl(QStringLiteral("tolm://auth-callback?code=1"))));
    EXPECT_FALSE(message.openLink(QUrl(QStringLiteral("https://tolm.app@evil.example"))));
    EXPECT_TRUE(message.openLink(QUrl(QStringLiteral("mailto:a@b.example?attach=/etc/passwd&subject=Hi"))));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.at(0), QUrl(QStringLiteral("https://tolm.app")));
    EXPECT_EQ(opened.at(1).toString(QUrl::FullyEncoded), QStringLiteral("mailto:a@b.example?subject=Hi"));
}

// What a message shows, block by block in layout order: each paragraph of prose with its formats and the
// text of each format's stretch, and each code panel with its language and code.
QString described(const QTextFormat& format) {
    QString out;
    QDebug debug(&out);
    const QMap<int, QVariant> properties = format.properties();
    for (auto property = properties.constBegin(); property != properties.constEnd(); ++property) {
        debug << property.key() << property.value();
    }
    return out;
}

QStringList shownBlocks(const MessageText& message) {
    QStringList shown;
    const QLayout* column = message.layout();
    for (int index = 0; index < column->count(); ++index) {
        QWidget* widget = column->itemAt(index)->widget();
        if (const auto* prose = qobject_cast<QTextBrowser*>(widget)) {
            for (QTextBlock block = prose->document()->begin(); block.isValid(); block = block.next()) {
                shown.append(QStringLiteral("paragraph ") + described(block.blockFormat()) +
                             described(block.charFormat()));
                QString format;
                for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
                    const QString next = described(fragment.fragment().charFormat());
                    // Stretches of one format count as one, however the document stores them.
                    if (next == format && !shown.isEmpty()) {
                        shown.last().append(fragment.fragment().text());
                        continue;
                    }
                    format = next;
                    shown.append(format + QStringLiteral(" text: ") + fragment.fragment().text());
                }
            }
            continue;
        }
        const auto* language = widget->findChild<QLabel*>(QStringLiteral("messageText.language"));
        const auto* code = widget->findChild<QLabel*>(QStringLiteral("messageText.codeText"));
        shown.append(QStringLiteral("code ") + (language ? language->text() : QStringLiteral("-")) +
                     QStringLiteral(": ") + (code ? code->text() : QStringLiteral("?")));
    }
    return shown;
}

// Replies as they stream in: prose with every inline form, fenced code opened and closed, CRLF line ends,
// fences that are not fences, and forms that a later character opens or closes.
const char* const streamedTexts[] = {
    "Plain words\nand a second line\n\n\nafter blank lines",
    "Some **bold** and *em* and `code` [a link](https://tolm.app/x) <https://example.com> \\*not em\\*",
    "Intro\n```python\nprint(1)\n```\nAfter **the** code\n```\nraw\n```  tail\nend",
    "``` \nunclosed code\n``",
    "Line one\r\nline **two**\r\n```js\r\nlet x\r\n```\r\ndone",
    "Text then ``` not at the start\n  ```sh\nindented\n\t```\n`span\nover lines` and __strong__ _em_",
    "**open bold\n\nnext paragraph** closes, [broken](link and [ok](mailto:a@b.c)",
};

TEST(MessageTextTest, AStreamedTextShowsWhatAFreshOneShowsAtEveryLength) {
    for (const char* source : streamedTexts) {
        const QString full = QString::fromUtf8(source);
        MessageText streamed(QString{});
        for (qsizetype length = 0; length <= full.size(); ++length) {
            const QString prefix = full.left(length);
            streamed.setText(prefix);
            ASSERT_EQ(shownBlocks(streamed), shownBlocks(MessageText(prefix))) << source << " at " << length;
        }
    }
}

TEST(MessageTextTest, AnyJumpBetweenTwoLengthsShowsWhatAFreshTextShows) {
    for (const char* source : streamedTexts) {
        const QString full = QString::fromUtf8(source);
        const QStringList fresh = shownBlocks(MessageText(full));
        for (qsizetype length = 0; length <= full.size(); ++length) {
            const QString prefix = full.left(length);
            MessageText growing(prefix);
            growing.setText(full);
            ASSERT_EQ(shownBlocks(growing), fresh) << source << " from " << length;
            MessageText shrinking(full);
            shrinking.setText(prefix);
            ASSERT_EQ(shownBlocks(shrinking), shownBlocks(MessageText(prefix))) << source << " to " << length;
        }
    }
}

// The glyphs a layout draws for the text, in order.
QList<quint32> drawnGlyphs(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QList<quint32> glyphs;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        glyphs += run.glyphIndexes();
    }
    return glyphs;
}

TEST(MessageTextTest, CodeDrawsEveryCharacterAsTyped) {
    const QFont face = Fonts::code(12.5);
    const QRawFont raw = QRawFont::fromFont(face);
    // Sequences the code face would otherwise join into arrows, comparisons and the like.
    for (const QString& typed : {QStringLiteral("->"), QStringLiteral("=>"), QStringLiteral("!="),
                                 QStringLiteral("<="), QStringLiteral("::"), QStringLiteral("www")}) {
        EXPECT_EQ(drawnGlyphs(typed, face), raw.glyphIndexesForString(typed)) << typed.toStdString();
    }
}

TEST(MessageTextTest, LongCodeLineScrollsInsteadOfWrapping) {
    MessageText message(QStringLiteral("```\n") + QString(400, QLatin1Char('x')) + QStringLiteral("\n```"));
    message.resize(300, 200);
    message.show();
    const auto scrollers = message.findChildren<QScrollArea*>();
    ASSERT_EQ(scrollers.size(), 1);
    EXPECT_GT(scrollers.at(0)->widget()->width(), scrollers.at(0)->viewport()->width());
    EXPECT_EQ(scrollers.at(0)->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

} // namespace
} // namespace tolm
