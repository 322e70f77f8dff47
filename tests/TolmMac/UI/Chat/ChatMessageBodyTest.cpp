#include "TolmMac/UI/Chat/ChatMessageBody.h"

#include "TolmMac/UI/Chat/ChatCodeBlock.h"
#include "TolmMac/UI/Chat/ChatProseBlock.h"
#include "TolmMac/UI/Chat/ChatProseText.h"
#include "TolmMac/UI/Components/Fonts.h"

#include <QLabel>
#include <QLayout>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>
#include <ostream>

namespace tolm {
namespace {

using Kind = ChatProseBlock::Kind;

ChatProseBlock paragraph(int id, const char* text) {
    return {id, Kind::paragraph, QString::fromUtf8(text), {}, 0};
}
ChatProseBlock heading(int id, const char* text) {
    return {id, Kind::heading, QString::fromUtf8(text), {}, 0};
}
ChatProseBlock item(int id, const char* marker, const char* text, int indent = 0) {
    return {id, Kind::list, QString::fromUtf8(text), QString::fromUtf8(marker), indent};
}
ChatProseBlock quote(int id, const char* text) {
    return {id, Kind::quote, QString::fromUtf8(text), {}, 0};
}

struct ParseRow {
    const char* name;
    QString prose;
    QList<ChatProseBlock> blocks;
    friend void PrintTo(const ParseRow& row, std::ostream* out) { *out << row.name; }
};

std::string describe(const QList<ChatProseBlock>& blocks) {
    std::string out;
    for (const ChatProseBlock& block : blocks) {
        out += "[" + std::to_string(block.id) + " " + std::to_string(int(block.kind)) + " '" +
               block.text.toStdString() + "' '" + block.marker.toStdString() + "' " +
               std::to_string(block.indent) + "]";
    }
    return out;
}

class ChatProseBlockParseTest : public ::testing::TestWithParam<ParseRow> {};

TEST_P(ChatProseBlockParseTest, CutsLinesIntoBlocks) {
    const QList<ChatProseBlock> blocks = ChatProseBlock::parse(GetParam().prose);
    EXPECT_EQ(blocks, GetParam().blocks) << describe(blocks);
}

QString text(const char* value) {
    return QString::fromUtf8(value);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ChatProseBlockParseTest,
    ::testing::Values(
        ParseRow{"empty", text(""), {}}, ParseRow{"only blank lines", text("\n  \n\t\n"), {}},
        ParseRow{"two plain lines are one paragraph", text("one\ntwo"), {paragraph(0, "one\ntwo")}},
        ParseRow{
            "a blank line splits paragraphs", text("one\n\ntwo"), {paragraph(0, "one"), paragraph(1, "two")}},
        ParseRow{"spaces and tabs count as blank",
                 text("one\n \t \ntwo"),
                 {paragraph(0, "one"), paragraph(1, "two")}},
        ParseRow{"three blank lines do what one does",
                 text("one\n\n\n\ntwo"),
                 {paragraph(0, "one"), paragraph(1, "two")}},
        ParseRow{"leading spaces of a plain line stay",
                 text("  indented\nnext"),
                 {paragraph(0, "  indented\nnext")}},
        ParseRow{"headings of one to six hashes look alike",
                 text("# One\n## Two\n###### Six"),
                 {heading(0, "One"), heading(1, "Two"), heading(2, "Six")}},
        ParseRow{"closing hashes stay part of the heading", text("## Title ##"), {heading(0, "Title ##")}},
        ParseRow{"seven hashes are plain", text("####### Seven"), {paragraph(0, "####### Seven")}},
        ParseRow{"hashes without a space are plain", text("#tag"), {paragraph(0, "#tag")}},
        ParseRow{"spaces before hashes make it plain", text(" # Not"), {paragraph(0, " # Not")}},
        ParseRow{"hashes and two spaces are a blank heading", text("#  "), {heading(0, " ")}},
        ParseRow{"bullets of three kinds",
                 text("- a\n* b\n+ c"),
                 {item(0, "•", "a"), item(1, "•", "b"), item(2, "•", "c")}},
        ParseRow{"numbers keep their own marker",
                 text("1. one\n7) seven\n1. again"),
                 {item(0, "1.", "one"), item(1, "7)", "seven"), item(2, "1.", "again")}},
        ParseRow{"indent levels",
                 text(" - a\n  - b\n   - c\n    - d\n       - e\n        - f\n           - g"),
                 {item(0, "•", "a", 0), item(1, "•", "b", 1), item(2, "•", "c", 1), item(3, "•", "d", 2),
                  item(4, "•", "e", 3), item(5, "•", "f", 4), item(6, "•", "g", 4)}},
        ParseRow{"a tab counts as one character", text("\t- tabbed"), {item(0, "•", "tabbed", 0)}},
        ParseRow{"not list items",
                 text("-\n- \n-x\n1.5 litres\n---"),
                 {paragraph(0, "-\n- \n-x\n1.5 litres\n---")}},
        ParseRow{"a hyphen and two spaces is an item of one space", text("-  "), {item(0, "•", " ")}},
        ParseRow{"quotes", text("> first\n> second"), {quote(0, "first"), quote(1, "second")}},
        ParseRow{"not quotes", text(">tight\n  > indented"), {paragraph(0, ">tight\n  > indented")}},
        ParseRow{"blocks end a paragraph without a blank line",
                 text("intro\n- item\nafter\n# Head\ntail"),
                 {paragraph(0, "intro"), item(1, "•", "item"), paragraph(2, "after"), heading(3, "Head"),
                  paragraph(4, "tail")}},
        ParseRow{"ids are positions, not counts per kind",
                 text("> q\n- i\nplain"),
                 {quote(0, "q"), item(1, "•", "i"), paragraph(2, "plain")}},
        ParseRow{"carriage return and line feed end one line",
                 text("one\r\ntwo\r\n\r\n- three\r\n# four"),
                 {paragraph(0, "one\ntwo"), item(1, "•", "three"), heading(2, "four")}},
        ParseRow{"other line breaks each end a line",
                 QStringLiteral("one\rtwo\u2028three\u2029\u0085four\vfive\fsix"),
                 {paragraph(0, "one\ntwo\nthree"), paragraph(1, "four\nfive\nsix")}},
        ParseRow{"a lone carriage return before a line feed pair",
                 text("a\r\r\nb"),
                 {paragraph(0, "a"), paragraph(1, "b")}},
        ParseRow{"unicode digits and spaces follow the patterns",
                 QStringLiteral("\u0661. arabic one\n#\u00A0nbsp heading"),
                 {item(0, "\u0661.", "arabic one"), heading(1, "nbsp heading")}}));

class ChatMessageBodyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Fonts::load(); }

    static QStringList texts(const ChatMessageBody& body) {
        QStringList result;
        for (const ChatProseText* prose : body.findChildren<ChatProseText*>()) {
            result.append(prose->plainText());
        }
        return result;
    }
};

TEST_F(ChatMessageBodyTest, LaysOutProseBlocksAndCodeInTextOrder) {
    ChatMessageBody body(
        QStringLiteral("# Plan\nFirst **step**\n- item\n> quoted\n```swift\nlet x = 1\n```\nDone"));
    EXPECT_EQ(texts(body),
              (QStringList{QStringLiteral("Plan"), QStringLiteral("First step"), QStringLiteral("item"),
                           QStringLiteral("quoted"), QStringLiteral("Done")}));
    EXPECT_EQ(body.findChildren<QWidget*>(QStringLiteral("chatMessageBody.proseBlock")).size(), 2);
    EXPECT_EQ(body.findChildren<QWidget*>(QStringLiteral("chatMessageBody.heading")).size(), 1);
    EXPECT_EQ(body.findChildren<QWidget*>(QStringLiteral("chatMessageBody.quote")).size(), 1);
    const auto markers = body.findChildren<QLabel*>(QStringLiteral("chatMessageBody.marker"));
    ASSERT_EQ(markers.size(), 1);
    EXPECT_EQ(markers.first()->text(), QStringLiteral("•"));
    const auto code = body.findChildren<ChatCodeBlock*>();
    ASSERT_EQ(code.size(), 1);
    EXPECT_EQ(code.first()->codeLabel()->text(), QStringLiteral("let x = 1"));
    const auto language = body.findChild<QLabel*>(QStringLiteral("chatMessageBody.language"));
    ASSERT_NE(language, nullptr);
    EXPECT_EQ(language->text(), QStringLiteral("swift"));
}

TEST_F(ChatMessageBodyTest, EmptyOrBlankTextShowsNothing) {
    for (const QString& text : {QString(), QStringLiteral("\n\n  \n")}) {
        ChatMessageBody body(text);
        EXPECT_TRUE(body.findChildren<ChatProseText*>().isEmpty());
        EXPECT_TRUE(body.findChildren<ChatCodeBlock*>().isEmpty());
        EXPECT_EQ(body.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    }
}

TEST_F(ChatMessageBodyTest, CodeWithoutLanguageHasNoCaptionAndLongLinesScrollSideways) {
    ChatMessageBody body(QStringLiteral("```\n") + QString(400, u'x') + QStringLiteral("\n```"));
    EXPECT_EQ(body.findChild<QLabel*>(QStringLiteral("chatMessageBody.language")), nullptr);
    body.resize(420, 200);
    body.show();
    body.adjustSize();
    body.resize(420, body.heightForWidth(420) > 0 ? body.heightForWidth(420) : body.sizeHint().height());
    const ChatCodeBlock* code = body.findChild<ChatCodeBlock*>();
    ASSERT_NE(code, nullptr);
    EXPECT_LE(code->width(), 420);
    EXPECT_GT(code->scroller()->horizontalScrollBar()->maximum(), 0);
    EXPECT_TRUE(code->scroller()->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(code->codeLabel()->wordWrap());
}

TEST_F(ChatMessageBodyTest, ListItemsIndentByLevelAndMarkersAreNeverMarkdown) {
    ChatMessageBody body(QStringLiteral("- top\n    - deeper\n**1.** not a marker\n1. *one*"));
    const auto items = body.findChildren<QWidget*>(QStringLiteral("chatMessageBody.listItem"));
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items.at(0)->layout()->contentsMargins().left(), 4);
    EXPECT_EQ(items.at(1)->layout()->contentsMargins().left(), 28);
    EXPECT_EQ(items.at(2)->findChild<QLabel*>(QStringLiteral("chatMessageBody.marker"))->text(),
              QStringLiteral("1."));
    EXPECT_TRUE(
        texts(body).contains(QStringLiteral("**1.** not a marker").replace(QStringLiteral("**"), QString())));
    EXPECT_TRUE(texts(body).contains(QStringLiteral("one")));
}

// Every link target the rendered prose of a body carries, in text order.
QStringList linkTargets(const QWidget& body) {
    static const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
    QStringList targets;
    for (const ChatProseText* prose : body.findChildren<ChatProseText*>()) {
        EXPECT_FALSE(prose->openExternalLinks());
        for (const QRegularExpressionMatch& match : href.globalMatch(prose->text())) {
            targets.append(match.captured(1));
        }
    }
    return targets;
}

TEST_F(ChatMessageBodyTest, OnlyWebAndMailLinksBecomeLinks) {
    ChatMessageBody body(QStringLiteral(
        "See [docs](https://tolm.app/docs), [plain](HTTP://tolm.app) and [write](mailto:help@tolm.app).\n"
        "- [run](javascript:alert(1)) [file](file:///etc/passwd) [app](tolm://auth-callback?code=1)\n"
        "> <a href=\"file:///etc/passwd\">raw</a> [share](smb://host/share)"));
    EXPECT_EQ(linkTargets(body),
              (QStringList{QStringLiteral("https://tolm.app/docs"), QStringLiteral("http://tolm.app"),
                           QStringLiteral("mailto:help@tolm.app")}));
    // Refused links keep their words; raw markup is shown as written.
    EXPECT_TRUE(texts(body).contains(QStringLiteral("run file app")));
    EXPECT_TRUE(texts(body).contains(QStringLiteral("<a href=\"file:///etc/passwd\">raw</a> share")));
}

TEST_F(ChatMessageBodyTest, NewTextRebuildsTheLayout) {
    ChatMessageBody body(QStringLiteral("first"));
    body.setText(QStringLiteral("> second"));
    EXPECT_EQ(texts(body), QStringList{QStringLiteral("second")});
    EXPECT_EQ(body.findChildren<QWidget*>(QStringLiteral("chatMessageBody.quote")).size(), 1);
}

} // namespace
} // namespace tolm
