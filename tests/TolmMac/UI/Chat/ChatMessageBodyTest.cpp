/*
 * Checks how message text becomes prose blocks and widgets, from the parser up to a shown,
 * scrolled and read-aloud body. The first part compares ChatProseBlock::parse with tables of
 * expected blocks and needs no widget. The rest builds a ChatMessageBody and looks at its prose
 * views, code blocks, documents and laid-out lines through the fixture's helpers. Tests that read
 * geometry first give the body a width, show it, set the height it reports for that width and let
 * events run, because scroll ranges and line positions are settled only then. Tests of long
 * replies put the body in a scroll area and count the views that exist.
 */
#include "TolmMac/UI/Chat/ChatMessageBody.h"

#include "TolmMac/UI/Chat/ChatCodeBlock.h"
#include "TolmMac/UI/Chat/ChatProseBlock.h"
#include "TolmMac/UI/Chat/ChatProseDocument.h"
#include "TolmMac/UI/Chat/ChatProseText.h"
#include "TolmMac/UI/Components/Fonts.h"
#include "testsupport/UI/Components/AssistiveTechnologyOn.h"
#include "testsupport/UI/RequireChild.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>

using tolm::testing::AssistiveTechnologyOn;
using tolm::testing::requireChild;

namespace tolm {
namespace {

using Kind = ChatProseBlock::Kind;

// The helpers down to quote() build expected blocks in the field order id, kind, text, marker,
// indent. Kinds other than lists carry an empty marker and indent 0, and the comparison covers
// those fields too.
ChatProseBlock paragraph(int id, const char* text) {
    return {id, Kind::paragraph, QString::fromUtf8(text), {}, 0};
}
ChatProseBlock heading(int id, const char* text) {
    return {id, Kind::heading, QString::fromUtf8(text), {}, 0};
}
// Takes the marker before the text, as a list line is read, while the block stores the text first.
// The marker is the one shown, so a hyphen in the source is expected here as a bullet.
ChatProseBlock item(int id, const char* marker, const char* text, int indent = 0) {
    return {id, Kind::list, QString::fromUtf8(text), QString::fromUtf8(marker), indent};
}
ChatProseBlock quote(int id, const char* text) {
    return {id, Kind::quote, QString::fromUtf8(text), {}, 0};
}

// One case of the parser table. PrintTo makes the test framework print the row's name on failure
// in place of the raw contents of the struct.
struct ParseRow {
    const char* name;
    QString prose;
    QList<ChatProseBlock> blocks;
    friend void PrintTo(const ParseRow& row, std::ostream* out) { *out << row.name; }
};

// Spells out the parsed blocks for the failure message. The kind appears as its enum number, and
// the quotes around text and marker make leading or trailing spaces visible.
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

// Compares whole lists, so a wrong id, marker or indent fails a row just as wrong text does, and
// so does an extra block.
TEST_P(ChatProseBlockParseTest, CutsLinesIntoBlocks) {
    const QList<ChatProseBlock> blocks = ChatProseBlock::parse(GetParam().prose);
    EXPECT_EQ(blocks, GetParam().blocks) << describe(blocks);
}

// Decodes as UTF-8. Rows with characters outside ASCII use QStringLiteral with escapes instead.
QString text(const char* value) {
    return QString::fromUtf8(value);
}

// The indent level is the count of leading characters halved, rounded down and capped at 4: 3
// spaces give 1, 7 give 3, and 11 would give 5 but stay at 4. A tab is one character, so it gives
// 0. A heading or item needs one space after its sign and at least one character after that, which
// is why a hyphen and one space is plain text but a hyphen and two spaces is an item holding a
// space. Two line breaks in a row, of whatever sort, leave a blank line and split the paragraph.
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

// Shared by the plain tests and by the two parameterised suites derived from it below, which reuse
// its helpers to read a body back through its prose views.
class ChatMessageBodyTest : public ::testing::Test {
protected:
    // Runs once per suite, before the first body is built, so that text is measured with the
    // loaded fonts from the start.
    static void SetUpTestSuite() { Fonts::load(); }

    // Finds the prose views at any depth, in the order of the object tree. That is the order in
    // which views were made, so it matches the text only where they were made from top to bottom;
    // the focus chain test below therefore does not rely on it.
    static QList<ChatProseText*> proseViews(const QWidget& body) {
        return body.findChildren<ChatProseText*>();
    }

    // Joins the block texts of the views into one list. An entry is a parsed block, not a line: a
    // paragraph of two lines is a single entry with a line break in it.
    static QStringList texts(const ChatMessageBody& body) {
        QStringList result;
        for (const ChatProseText* prose : proseViews(body)) {
            result.append(prose->blockTexts());
        }
        return result;
    }

    // Counts parsed blocks rather than widgets, since one view holds many blocks of different
    // kinds.
    static int count(const ChatMessageBody& body, Kind kind) {
        int result = 0;
        for (const ChatProseText* prose : proseViews(body)) {
            for (const ChatProseBlock& block : prose->blocks()) {
                result += block.kind == kind ? 1 : 0;
            }
        }
        return result;
    }

    // Blocks that are not list items add nothing, so the result lines up with the items and not
    // with texts().
    static QStringList markers(const ChatMessageBody& body) {
        QStringList result;
        for (const ChatProseText* prose : proseViews(body)) {
            result.append(prose->listMarkers());
        }
        return result;
    }
};

// The heading, paragraph, item and quote before the fence share one view, the code is the second
// widget and the closing line the third. The bold signs are gone from the shown text, and the code
// comes back without the line break before its closing fence.
TEST_F(ChatMessageBodyTest, LaysOutProseBlocksAndCodeInTextOrder) {
    ChatMessageBody body(
        QStringLiteral("# Plan\nFirst **step**\n- item\n> quoted\n```swift\nlet x = 1\n```\nDone"));
    EXPECT_EQ(texts(body),
              (QStringList{QStringLiteral("Plan"), QStringLiteral("First step"), QStringLiteral("item"),
                           QStringLiteral("quoted"), QStringLiteral("Done")}));
    // The prose on each side of the code is one document.
    EXPECT_EQ(proseViews(body).size(), 2);
    EXPECT_EQ(count(body, Kind::heading), 1);
    EXPECT_EQ(count(body, Kind::quote), 1);
    EXPECT_EQ(markers(body), QStringList{QStringLiteral("•")});
    const auto code = body.findChildren<ChatCodeBlock*>();
    ASSERT_EQ(code.size(), 1);
    EXPECT_EQ(code.first()->codeView()->toPlainText(), QStringLiteral("let x = 1"));
    const auto language = body.findChild<QLabel*>(QStringLiteral("chatMessageBody.language"));
    ASSERT_NE(language, nullptr);
    EXPECT_EQ(language->text(), QStringLiteral("swift"));
    EXPECT_EQ(body.blockWidgets().size(), 3);
}

// Covers a null string as well as one of blank lines. The horizontal policy must be Expanding even
// with nothing inside, so that the width a body asks for does not depend on its content.
TEST_F(ChatMessageBodyTest, EmptyOrBlankTextShowsNothing) {
    for (const QString& text : {QString(), QStringLiteral("\n\n  \n")}) {
        ChatMessageBody body(text);
        EXPECT_TRUE(texts(body).isEmpty());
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
    // Falls back to the size hint when heightForWidth gives no positive height, which is how Qt
    // widgets say that their height does not depend on their width.
    body.resize(420, body.heightForWidth(420) > 0 ? body.heightForWidth(420) : body.sizeHint().height());
    QApplication::processEvents();
    ChatCodeBlock* code = body.findChild<ChatCodeBlock*>();
    ASSERT_NE(code, nullptr);
    EXPECT_LE(code->width(), 420);
    // A maximum above zero means that the 400 characters are wider than the viewport. Together
    // with the width limit above, it shows that the block scrolls the line instead of growing to
    // fit it.
    EXPECT_GT(code->codeView()->horizontalScrollBar()->maximum(), 0);
    EXPECT_TRUE(code->codeView()->horizontalScrollBar()->isVisible());
    EXPECT_EQ(code->codeView()->lineWrapMode(), QPlainTextEdit::NoWrap);
}

// A line far wider than any screen, so that a label sized as a window would be cut at a part of the screen.
TEST_F(ChatMessageBodyTest, TheLastCharacterOfALongCodeLineCanBeScrolledIntoView) {
    const QString line = QStringLiteral("let value = ") + QString(600, u'w') + QStringLiteral("END");
    ChatMessageBody body(QStringLiteral("```swift\n") + line + QStringLiteral("\nshort\n```"));
    body.resize(500, 300);
    body.show();
    // The height is asked for at the width already set, so the body gets just the room it says it
    // needs. The check of the vertical scroll bar at the end depends on this: less height would
    // leave something to scroll.
    body.resize(500, body.heightForWidth(500));
    QApplication::processEvents();
    QPlainTextEdit* view = requireChild<ChatCodeBlock>(&body)->codeView();
    QScrollBar* bar = view->horizontalScrollBar();
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    QTextCursor end(view->document()->firstBlock());
    end.movePosition(QTextCursor::EndOfBlock);
    // cursorRect is in viewport coordinates, so a left edge of at least 0 and a right edge within
    // the viewport's width mean that the end of the line is on screen at the furthest scroll
    // position.
    const QRect last = view->cursorRect(end);
    EXPECT_GE(last.left(), 0);
    EXPECT_LE(last.right(), view->viewport()->width());
    // Both lines are shown whole: the view is as tall as its lines and the scroll bar.
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 0);
}

// The third line starts with asterisks but has no space after the first, so it is a paragraph and
// adds neither an indent nor a marker. An item's row starts at 4 plus 12 for each level: four
// spaces make level 2, and 4 + 2 * 12 = 28.
TEST_F(ChatMessageBodyTest, ListItemsIndentByLevelAndMarkersAreNeverMarkdown) {
    ChatMessageBody body(QStringLiteral("- top\n    - deeper\n**1.** not a marker\n1. *one*"));
    ASSERT_EQ(proseViews(body).size(), 1);
    const ChatProseText* prose = proseViews(body).first();
    EXPECT_EQ(prose->listIndents(), (QList<int>{4, 28, 4}));
    EXPECT_EQ(markers(body), (QStringList{QStringLiteral("•"), QStringLiteral("•"), QStringLiteral("1.")}));
    EXPECT_TRUE(
        texts(body).contains(QStringLiteral("**1.** not a marker").replace(QStringLiteral("**"), QString())));
    EXPECT_TRUE(texts(body).contains(QStringLiteral("one")));
}

// A marker's right edge sits 12 points into its row and the item's text 10 points after it, on the first
// line as on the lines it wraps to, at every level.
TEST_F(ChatMessageBodyTest, AListItemsTextSitsJustAfterItsMarkerAtEveryLevel) {
    // Thirty repeats are more than a 300 point column holds on one line, so the items wrap and
    // their second lines can be measured.
    const QString words = QStringLiteral(" words").repeated(30);
    ChatMessageBody body(QStringLiteral("- a") + words + QStringLiteral("\n  - b") + words +
                         QStringLiteral("\n        - c") + words + QStringLiteral("\n12. d") + words);
    constexpr int column = 300;
    body.resize(column, 100);
    body.show();
    body.resize(column, body.heightForWidth(column));
    QApplication::processEvents();
    const ChatProseText* prose = proseViews(body).first();
    const QList<int> rows = prose->listIndents();
    // The source indents of 0, 2 and 8 spaces are levels 0, 1 and 4, giving 4, 16 and 4 + 4 * 12 =
    // 52. The numbered item is back at level 0.
    ASSERT_EQ(rows, (QList<int>{4, 16, 52, 4}));
    QTextBlock block = prose->document()->firstBlock();
    for (int item = 0; item < rows.size(); ++item, block = block.next()) {
        const QString shown = block.text();
        // The marker is followed by a tab and then the item's text. The search starts at index 1
        // to pass over the first character, so the tab it finds is the one after the marker, and
        // the text starts one further on.
        const qsizetype textStart = shown.indexOf(QLatin1Char('\t'), 1) + 1;
        QTextLayout* layout = block.layout();
        // Must stop the test here, because the second line is read below and would not exist in an
        // item that did not wrap.
        ASSERT_GT(layout->lineCount(), 1) << item;
        const QTextLine first = layout->lineAt(0);
        // The x position in front of the tab is the marker's right edge, and the one behind it is
        // where the text begins. For the second item, whose row starts at 16, these are about 28
        // and 38.
        const double markerRight = first.cursorToX(int(textStart - 1));
        const double textLeft = first.cursorToX(int(textStart));
        // Only the three bullets have their right edge checked. The row marked 12. is held to the
        // position of its text alone.
        if (item < 3) {
            EXPECT_NEAR(markerRight, rows.at(item) + 12, 1) << item;
        }
        EXPECT_NEAR(textLeft, rows.at(item) + 22, 1) << item;
        EXPECT_NEAR(layout->lineAt(1).x(), rows.at(item) + 22, 1) << item;
    }
}

// Every link target the rendered prose of a body carries, in text order.
QStringList linkTargets(const QWidget& body) {
    QStringList targets;
    for (const ChatProseText* prose : body.findChildren<ChatProseText*>()) {
        EXPECT_FALSE(prose->openExternalLinks());
        EXPECT_FALSE(prose->openLinks());
        for (QTextBlock block = prose->document()->begin(); block.isValid(); block = block.next()) {
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
                const QTextCharFormat format = fragment.fragment().charFormat();
                if (format.isAnchor()) {
                    targets.append(format.anchorHref());
                }
            }
        }
    }
    return targets;
}

// The three accepted links use https, http and mailto, and the scheme written in capitals comes
// back in small letters. The script target contains brackets of its own; they are matched as part
// of the target, so no stray bracket is left in the words that remain.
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

TEST_F(ChatMessageBodyTest, HoveringALinkShowsWhereItGoes) {
    ChatMessageBody body(QStringLiteral("Read [the guide](https://tolm.app/guide) first."));
    body.resize(500, 100);
    body.show();
    body.resize(500, body.heightForWidth(500));
    QApplication::processEvents();
    ChatProseText* prose = proseViews(body).first();
    QTextCursor link(prose->document());
    // Counts in the shown text, where the link's square brackets are gone: the linked words start
    // at 5, so position 7 lies inside them.
    link.setPosition(QStringLiteral("Read th").size());
    const QPoint inside = prose->cursorRect(link).center();
    QHelpEvent hover(QEvent::ToolTip, inside, prose->viewport()->mapToGlobal(inside));
    // Sent to the viewport, not the view, because in a scroll area the viewport is the widget
    // under the mouse, and the event's position is in its coordinates.
    QApplication::sendEvent(prose->viewport(), &hover);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("https://tolm.app/guide"));
    // The tip belongs to the whole application, so it is hidden here rather than left for a later
    // test to find.
    QToolTip::hideText();
}

TEST_F(ChatMessageBodyTest, AQuotesBarRunsAlongItsWholeLine) {
    ChatMessageBody body(QStringLiteral("Before the quote.\n\n> A quoted line"));
    body.resize(500, 100);
    body.show();
    body.resize(500, body.heightForWidth(500));
    QApplication::processEvents();
    ChatProseText* prose = proseViews(body).first();
    // The quote is the last block of the document, and the cursor's rectangle at its start gives
    // the top and bottom of its line.
    const QRect line = prose->cursorRect(QTextCursor(prose->document()->lastBlock()));
    const QImage image = prose->viewport()->grab().toImage();
    ASSERT_GT(line.height(), 8);
    // The bar's column differs from the empty right edge on the same row.
    int barRows = 0;
    for (int y = line.top(); y <= line.bottom(); ++y) {
        barRows += image.pixelColor(1, y) != image.pixelColor(image.width() - 2, y) ? 1 : 0;
    }
    EXPECT_GE(barRows, line.height() * 3 / 4);
}

struct WideWordRow {
    const char* name;
    QString text;
    friend void PrintTo(const WideWordRow& row, std::ostream* out) { *out << row.name; }
};

// Takes the fixture's helpers and font loading from ChatMessageBodyTest and adds only the
// parameter.
class ChatMessageBodyWideWordTest : public ChatMessageBodyTest,
                                    public ::testing::WithParamInterface<WideWordRow> {};

// Hashes, base64, paths and long inline code break anywhere rather than widen the text past its column.
TEST_P(ChatMessageBodyWideWordTest, WrapsWithinTheColumn) {
    ChatMessageBody body(GetParam().text);
    constexpr int column = 400;
    body.resize(column, 100);
    body.show();
    body.resize(column, body.heightForWidth(column));
    QApplication::processEvents();
    const ChatProseText* prose = proseViews(body).first();
    // The document's width grows past the column when a line can't be broken to fit, so this
    // catches overflow that the width of the view would not show.
    EXPECT_LE(prose->document()->size().width(), column);
    EXPECT_LE(prose->width(), column);
    // The word now takes several lines.
    EXPECT_GT(prose->document()->firstBlock().layout()->lineCount(), 2);
}

// The row names become part of the test names, which may hold only letters, digits and
// underscores; hence they have no spaces, unlike the names in the parser table.
INSTANTIATE_TEST_SUITE_P(
    Words, ChatMessageBodyWideWordTest,
    ::testing::Values(WideWordRow{"Hash", QString(300, u'f')},
                      WideWordRow{"Path", QStringLiteral("See /") + QStringLiteral("folder/").repeated(40)},
                      WideWordRow{"InlineCode",
                                  QStringLiteral("Run `") + QString(300, u'a') + QStringLiteral("`")},
                      WideWordRow{"LinkInAList", QStringLiteral("- https://tolm.app/") + QString(300, u'x')}),
    [](const auto& info) { return std::string(info.param.name); });

// A word of many thousand characters breaks at the column's edge on every line, as a short wide word does,
// and a selection of it copies as written.
TEST_F(ChatMessageBodyTest, AVeryLongWordFillsEachLineAndCopiesAsWritten) {
    // The word is built from the sign that opens a link in the markup. With no link to complete,
    // all 20000 must come out as plain characters.
    const QString word = QString(20000, u'[') + QStringLiteral("end");
    ChatMessageBody body(QStringLiteral("Before ") + word);
    constexpr int column = 400;
    body.resize(column, 100);
    body.show();
    body.resize(column, body.heightForWidth(column));
    QApplication::processEvents();
    ChatProseText* prose = proseViews(body).first();
    QTextLayout* lines = prose->document()->firstBlock().layout();
    ASSERT_GT(lines->lineCount(), 10);
    const double bracket = QFontMetricsF(prose->document()->firstBlock().charFormat().font())
                               .horizontalAdvance(QLatin1Char('['));
    // Leaves out the first line, which also holds the word before, and the last, which is filled
    // only as far as the text goes.
    for (int line = 1; line + 1 < lines->lineCount(); ++line) {
        // A full line may fall short of the edge by less than two brackets. Were a bracket 5 wide,
        // a line would have to be over 390 and at most 400.
        EXPECT_GT(lines->lineAt(line).naturalTextWidth(), column - 2 * bracket) << line;
        EXPECT_LE(lines->lineAt(line).naturalTextWidth(), column) << line;
    }
    prose->selectAll();
    prose->copy();
    // Compares with the source text, so a break or filler character added to make the word wrap
    // would show up in the copy.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Before ") + word);
}

// A long reply is laid out once: measuring the body lays its prose out at that width, and placing and
// showing it there keeps those lines rather than laying the text out again.
TEST_F(ChatMessageBodyTest, TheLinesMeasuredAreTheLinesShown) {
    ChatMessageBody body(QStringLiteral("A sentence of an ordinary answer. ").repeated(40));
    constexpr int column = 400;
    const int height = body.heightForWidth(column);
    ChatProseText* prose = proseViews(body).first();
    // A QTextLine is a handle into its layout and not a copy, so moving it changes the line that
    // the document keeps.
    QTextLine first = prose->document()->firstBlock().layout()->lineAt(0);
    ASSERT_TRUE(first.isValid());
    // A mark no layout would make: a new layout puts the line back at the left edge.
    first.setPosition(QPointF(7, first.position().y()));
    body.resize(column, height);
    body.show();
    QApplication::processEvents();
    EXPECT_EQ(prose->document()->firstBlock().layout()->lineAt(0).position().x(), 7);
    // Measuring again at the same width must give the same height now that the body is shown.
    EXPECT_EQ(body.heightForWidth(column), height);
}

TEST_F(ChatMessageBodyTest, NewTextRebuildsTheLayout) {
    ChatMessageBody body(QStringLiteral("first"));
    // The block keeps position 0 but changes from paragraph to quote, so the update has to replace
    // its kind as well as its text.
    body.setText(QStringLiteral("> second"));
    EXPECT_EQ(texts(body), QStringList{QStringLiteral("second")});
    EXPECT_EQ(count(body, Kind::quote), 1);
}

// What a streamed delta lays out again: the blocks before the one that grew keep their widgets and their
// laid-out lines; the growing block is edited, not made again.
TEST_F(ChatMessageBodyTest, ADeltaLaysOutOnlyTheBlockThatGrew) {
    const QString opening = QStringLiteral(
        "Intro line one\nline two\n\n- item\n\n```cpp\nint a;\n```\n\nTail line one\nTail starts");
    ChatMessageBody body(opening);
    body.resize(500, 400);
    const QList<QWidget*> before = body.blockWidgets();
    // Intro and item share the first widget, the code is the second and the tail the third. The
    // casts below rely on this order.
    ASSERT_EQ(before.size(), 3);
    auto* intro = static_cast<ChatProseText*>(before.at(0));
    auto* tail = static_cast<ChatProseText*>(before.at(2));
    // A document lays out again the lines from where it was edited; the edits are what is recorded.
    QList<int> introEdits;
    QList<int> tailEdits;
    QObject::connect(intro->document(), &QTextDocument::contentsChange, intro,
                     [&introEdits](int position, int, int) { introEdits.append(position); });
    QObject::connect(tail->document(), &QTextDocument::contentsChange, tail,
                     [&tailEdits](int position, int, int) { tailEdits.append(position); });
    // Taken before the update, as the start of the line that will grow. The line above has 13
    // characters and a separator, so with nothing else in front this is 14, and edits may start no
    // earlier than 14 + 11 = 25.
    const int grownLine = tail->document()->lastBlock().position();

    body.setText(opening + QStringLiteral(" and grows"));
    EXPECT_EQ(body.blockWidgets(), before);
    EXPECT_TRUE(introEdits.isEmpty());
    ASSERT_FALSE(tailEdits.isEmpty());
    for (int position : tailEdits) {
        EXPECT_GE(position, grownLine + QStringLiteral("Tail starts").size());
    }
    EXPECT_EQ(tail->blockTexts(), QStringList{QStringLiteral("Tail line one\nTail starts and grows")});
    // The document has one text block per source line, although blockTexts gives the paragraph as
    // one entry.
    EXPECT_EQ(tail->document()->blockCount(), 2);
}

TEST_F(ChatMessageBodyTest, AnOpenCodeBlockGrowsInPlace) {
    // The fence is not closed here, yet its lines already count as code.
    const QString opening = QStringLiteral("Here:\n\n```python\nfor x in range(3):\n");
    ChatMessageBody body(opening);
    const QList<QWidget*> before = body.blockWidgets();
    ASSERT_EQ(before.size(), 2);
    auto* code = qobject_cast<ChatCodeBlock*>(before.at(1));
    ASSERT_NE(code, nullptr);
    QPlainTextEdit* view = code->codeView();
    const QTextBlock firstLine = view->document()->firstBlock();
    // Qt raises a block's revision when the block is edited, so an unchanged number shows that the
    // first line was left alone while lines were added below it.
    const int firstRevision = firstLine.revision();

    body.setText(opening + QStringLiteral("    print(x)\n"));
    body.setText(opening + QStringLiteral("    print(x)\nprint('done')"));
    EXPECT_EQ(body.blockWidgets(), before);
    EXPECT_EQ(code->codeView(), view);
    EXPECT_EQ(view->document()->firstBlock().revision(), firstRevision);
    EXPECT_EQ(view->toPlainText(), QStringLiteral("for x in range(3):\n    print(x)\nprint('done')"));

    // Closing the fence keeps it too; text after it is a new block.
    body.setText(opening + QStringLiteral("    print(x)\nprint('done')\n```\nThat is all."));
    ASSERT_EQ(body.blockWidgets().size(), 3);
    EXPECT_EQ(body.blockWidgets().at(1), code);
    EXPECT_EQ(code->code(), QStringLiteral("for x in range(3):\n    print(x)\nprint('done')"));
}

// Takes several turns because handling one event can post another: a scroll may make views, and
// new views ask for layout in turn.
void settle() {
    for (int turn = 0; turn < 4; ++turn) {
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}

// Thousands of code blocks make views only for the blocks in and near view, wherever the reader scrolls,
// and a long line of a block reached that way still scrolls to its last character.
TEST_F(ChatMessageBodyTest, AReplyOfManyBlocksHasViewsOnlyNearWhatIsSeen) {
    QString text;
    for (int fence = 0; fence < 2000; ++fence) {
        text += QStringLiteral("Step %1\n```\nx = %1\n```\n").arg(fence);
    }
    text += QStringLiteral("```swift\nlet last = ") + QString(600, u'w') + QStringLiteral("END\n```");
    QScrollArea area;
    area.setWidgetResizable(true);
    // Made on the heap because the scroll area takes ownership of its widget and deletes it.
    auto* body = new ChatMessageBody(text);
    area.setWidget(body);
    area.resize(500, 400);
    area.show();
    settle();
    EXPECT_GT(body->blockViewCount(), 0);
    EXPECT_LT(body->blockViewCount(), 60);
    // Counts the widgets nested in the views as well, such as viewports and scroll bars, so parts
    // left behind by dropped views would also be noticed.
    EXPECT_LT(body->findChildren<QWidget*>().size(), 300);

    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
    settle();
    EXPECT_LT(body->blockViewCount(), 60);
    EXPECT_LT(body->findChildren<QWidget*>().size(), 300);
    ChatCodeBlock* last = nullptr;
    for (ChatCodeBlock* code : body->findChildren<ChatCodeBlock*>()) {
        // Keeps the earlier match when a block does not end in the closing word. The result stays
        // null if the last fence has no widget, and the assertion below then stops the test.
        last = code->code().endsWith(QStringLiteral("END")) ? code : last;
    }
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->isVisible());
    // The block has to end within the body, which fails if the body's height was set from a wrong
    // estimate of the blocks passed over.
    EXPECT_LE(last->geometry().bottom(), body->height());
    QPlainTextEdit* view = last->codeView();
    QScrollBar* bar = view->horizontalScrollBar();
    bar->setValue(bar->maximum());
    settle();
    QTextCursor end(view->document()->firstBlock());
    end.movePosition(QTextCursor::EndOfBlock);
    EXPECT_LE(view->cursorRect(end).right(), view->viewport()->width());
    EXPECT_GE(view->cursorRect(end).left(), 0);
}

// The prose of blocks far from view is measured and let go; only blocks with a view, and the last one, which
// a streamed reply grows, keep a document. What is measured so is what a view of each block measures.
TEST_F(ChatMessageBodyTest, AReplyOfManyBlocksKeepsOnlyTheProseItShows) {
    QString text;
    for (int fence = 0; fence < 300; ++fence) {
        text += QStringLiteral("Step %1 of a change that takes a good few words to say\n```\nx = %1\n```\n")
                    .arg(fence);
    }
    text += QStringLiteral("The end.");
    // Counts only documents that are direct children of the body; those owned by something deeper
    // are left out.
    const auto documents = [](const ChatMessageBody& body) {
        return body.findChildren<ChatProseDocument*>(Qt::FindDirectChildrenOnly).size();
    };
    QScrollArea area;
    area.setWidgetResizable(true);
    auto* body = new ChatMessageBody(text);
    area.setWidget(body);
    area.resize(500, 400);
    area.show();
    settle();
    EXPECT_GT(proseViews(*body).size(), 0);
    // The one extra is the last prose block, which keeps its document even while it has no view.
    EXPECT_LE(documents(*body), proseViews(*body).size() + 1);

    ChatMessageBody everyView(text);
    // Called for its effect: afterwards this body is expected to hold a document for each of its
    // prose blocks, 300 in front of the fences and the closing line.
    everyView.blockWidgets();
    EXPECT_EQ(documents(everyView), 301);
    // Changes width each time, so heights have to be worked out for a new column. Both bodies must
    // agree, the one with few views and the one with all of them.
    for (const int width : {300, 640, 480}) {
        EXPECT_EQ(body->heightForWidth(width), everyView.heightForWidth(width)) << width;
    }
    // Checked once more because measuring at three widths needs the text of blocks out of view,
    // and their documents must be gone again afterwards.
    EXPECT_LE(documents(*body), proseViews(*body).size() + 1);
}

// Views made while the reader scrolls up join the focus chain before the views below them, so that Tab and
// Shift+Tab go through the blocks in the order of the text.
TEST_F(ChatMessageBodyTest, ViewsMadeOutOfOrderFollowTheTextInTheFocusChain) {
    QString text;
    for (int fence = 0; fence < 400; ++fence) {
        text += QStringLiteral("Step %1 of [the guide](https://tolm.app/%1)\n```\nx = %1\n```\n").arg(fence);
    }
    QWidget window;
    // The two line edits stand before and after the reply in the window, so the body's views have
    // neighbours in the focus chain on both sides.
    auto* before = new QLineEdit(&window);
    auto* area = new QScrollArea(&window);
    auto* after = new QLineEdit(&window);
    auto* column = new QVBoxLayout(&window);
    column->addWidget(before);
    column->addWidget(area);
    column->addWidget(after);
    area->setWidgetResizable(true);
    auto* body = new ChatMessageBody(text);
    area->setWidget(body);
    window.resize(500, 500);
    window.show();
    settle();
    QScrollBar* bar = area->verticalScrollBar();
    // Down to the end, then up a screen at a time: each step makes views above those made before it.
    bar->setValue(bar->maximum());
    settle();
    for (int step = 0; step < 4; ++step) {
        bar->setValue(bar->value() - area->viewport()->height());
        settle();
    }

    // Where each block's widgets stand in the text: prose before its fence, the fence's code after it.
    const auto place = [body](QWidget* widget) -> int {
        if (const auto* prose = qobject_cast<ChatProseText*>(widget);
            prose && prose->parentWidget() == body) {
            // Takes the second word of the first line as the fence number and doubles it: step 7
            // gives 14, and its code below gives 15. Even places are prose and odd ones code.
            return 2 * prose->blockTexts().first().section(QLatin1Char(' '), 1, 1).toInt();
        }
        const auto* code = qobject_cast<ChatCodeBlock*>(widget->parentWidget());
        if (code && qobject_cast<QPlainTextEdit*>(widget) && code->parentWidget() == body) {
            // Drops the four characters in front of the number. The widget must be the code view
            // itself, as the block's other widgets do not count as a place.
            return 2 * code->code().mid(QStringLiteral("x = ").size()).toInt() + 1;
        }
        // Marks a widget that is no block's view, such as the line edits or a scroll bar; the walk
        // skips it.
        return -1;
    };
    QList<int> order;
    QWidget* widget = before;
    // The focus chain is a ring, so the walk ends when it is back at the widget it started from.
    do {
        if (const int at = place(widget); at >= 0) {
            order.append(at);
        }
        widget = widget->nextInFocusChain();
    } while (widget != before);
    int codeViews = 0;
    for (const ChatCodeBlock* code : body->findChildren<ChatCodeBlock*>()) {
        // A code block can exist without its code view, and such a block has no place in the chain
        // to compare.
        codeViews += code->hasCodeView() ? 1 : 0;
    }
    ASSERT_GT(codeViews, 4);
    // The walk must meet as many places as there are views. With the sorted check and the one for
    // equal neighbours below, the places have to rise strictly, so a view that is missing or met
    // twice fails.
    EXPECT_EQ(order.size(), codeViews + qsizetype(body->findChildren<ChatProseText*>().size()));
    std::string shown;
    for (int at : order) {
        shown += std::to_string(at) + " ";
    }
    EXPECT_TRUE(std::is_sorted(order.cbegin(), order.cend())) << shown;
    EXPECT_EQ(std::adjacent_find(order.cbegin(), order.cend()), order.cend());
}

// Every text a screen reader can reach from `node` down.
QString accessibleText(QAccessibleInterface* node) {
    QString text = node->text(QAccessible::Name) + u'\n' + node->text(QAccessible::Value) + u'\n';
    if (QAccessibleTextInterface* content = node->textInterface()) {
        text += content->text(0, content->characterCount()) + u'\n';
    }
    for (int index = 0; index < node->childCount(); ++index) {
        text += accessibleText(node->child(index));
    }
    return text;
}

struct ReaderRow {
    const char* name;
    // Whether the screen reader was on before the reply was shown, or started while it was.
    bool onFromTheStart;
    friend void PrintTo(const ReaderRow& row, std::ostream* out) { *out << row.name; }
};

class ChatMessageBodyReaderTest : public ChatMessageBodyTest,
                                  public ::testing::WithParamInterface<ReaderRow> {};

// While a screen reader is on, a reply of many blocks has the text of every block in the accessibility tree,
// however far the reader scrolls, and not only that of the blocks near what is seen.
TEST_P(ChatMessageBodyReaderTest, EveryBlockOfALongReplyCanBeRead) {
    constexpr int steps = 60;
    QString text;
    for (int step = 0; step < steps; ++step) {
        // The characters after each number matter to the search below: with the semicolon, the
        // code of step 1 is not found inside that of step 10, and the word after the number does
        // the same for the prose.
        text += QStringLiteral("Step %1 of the guide\n```\nx = %1;\n```\n").arg(step);
    }
    // Optional so that one test body can switch the reader on at either of two moments. It is
    // declared before the scroll area and therefore outlives the widgets.
    std::optional<AssistiveTechnologyOn> reader;
    if (GetParam().onFromTheStart) {
        reader.emplace();
    }
    QScrollArea area;
    area.setWidgetResizable(true);
    auto* body = new ChatMessageBody(text);
    area.setWidget(body);
    area.resize(500, 400);
    area.show();
    settle();
    if (!reader) {
        reader.emplace();
    }
    ASSERT_TRUE(QAccessible::isActive());
    QScrollBar* bar = area.verticalScrollBar();
    // Requires more than four further screens of content, so that at the bottom the early steps
    // are well out of view.
    ASSERT_GT(bar->maximum(), 4 * area.viewport()->height());
    bar->setValue(bar->maximum());
    settle();

    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(body);
    ASSERT_NE(tree, nullptr);
    const QString read = accessibleText(tree);
    // Collects what is missing instead of stopping at the first gap, so a failure names the blocks
    // that can't be read.
    QStringList unread;
    for (int step = 0; step < steps; ++step) {
        for (const QString& part :
             {QStringLiteral("Step %1 of the guide").arg(step), QStringLiteral("x = %1;").arg(step)}) {
            if (!read.contains(part)) {
                unread.append(part);
            }
        }
    }
    EXPECT_TRUE(unread.isEmpty()) << unread.join(QStringLiteral(", ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Readers, ChatMessageBodyReaderTest,
                         ::testing::Values(ReaderRow{"OnFromTheStart", true},
                                           ReaderRow{"StartedWhileTheReplyIsShown", false}),
                         [](const ::testing::TestParamInfo<ReaderRow>& info) { return info.param.name; });

// Lines of one look share a document: a long list is one view, not one widget per item.
TEST_F(ChatMessageBodyTest, ProseOfAnyLengthIsOneView) {
    QString list;
    for (int index = 0; index < 2000; ++index) {
        list += QStringLiteral("- item %1\n> quoted %1\n# heading %1\n").arg(index);
    }
    ChatMessageBody body(list);
    EXPECT_EQ(body.blockWidgets().size(), 1);
    EXPECT_EQ(proseViews(body).size(), 1);
    // The few widgets allowed are the view and its own parts, and their number must not grow with
    // the number of lines.
    EXPECT_LT(body.findChildren<QWidget*>().size(), 12);
    EXPECT_EQ(count(body, Kind::list), 2000);
}

} // namespace
} // namespace tolm
