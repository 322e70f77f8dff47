#include "TolmMac/UI/Components/GrowingMarkdown.h"

#include <gtest/gtest.h>
#include <ostream>

namespace tolm {
namespace {

std::string describe(const QList<InlineRun>& runs) {
    std::string out;
    for (const InlineRun& run : runs) {
        out += "[" + run.text.toStdString() + (run.emphasis ? " em" : "") + (run.strong ? " strong" : "") +
               (run.code ? " code" : "") +
               (run.link.isEmpty() ? "" : " ->" + run.link.toString().toStdString()) + "]";
    }
    return out;
}

struct ProseRow {
    const char* name;
    const char* prose;
    friend void PrintTo(const ProseRow& row, std::ostream* out) { *out << row.name; }
};

// Prose in which something opened on one line is closed, or only looks closable, on a later one.
const ProseRow proseRows[] = {
    {"plain lines", "One line\nanother line\n\nand a paragraph\n"},
    {"forms closed on their line",
     "Some **bold**, *em*, `code` and [a link](https://tolm.app/x).\nNext <https://a.example> line\n"},
    {"emphasis over lines", "An *opened\nemphasis* closed later\nand **strong\n\nover a blank** line\n"},
    {"emphasis never closed", "A *stray opener\nthen many lines\nof prose\nwith `code` in them\n"},
    {"code span over lines", "A `span\nover lines` and ``double\n`` ones, `` ` `` too\n"},
    {"backquotes closed much later", "Open ` here\nline\nline\nclosed ` there\n"},
    {"link text over lines",
     "[a link\nover lines](https://tolm.app) and [b](https://a.example \"title\nover lines\")\n"},
    {"destination after a line break", "[a](https://tolm.app\n) and [b](\nhttps://a.example)\n"},
    {"title closed later", "[a](https://tolm.app 'title\n\nstill title') end\n"},
    {"angle destination", "[a](<https://tolm.app/a b>) and [c](<https://x.example\n>)\n"},
    {"brackets never closed", "[open\nand more [text\nwithout closing\n"},
    {"brackets after a link", "[x [y](https://tolm.app)\n] and ] closes nothing\n"},
    {"underscores", "snake_case_name and _em_ and __strong\n__ then a_\n_b\n"},
    {"escapes", "\\*not em\\* and \\`not code\\`\n\\\nline\n"},
    {"crlf", "Line one\r\nline **two\r\n** done\r\n"},
    {"delimiters at line ends", "end with *\n* start and **\n**\n"},
};

class GrowingMarkdownTest : public ::testing::TestWithParam<ProseRow> {};

// However a prose grows, piece by piece or in jumps, what is read equals a reading of the whole.
TEST_P(GrowingMarkdownTest, ReadsAsTheWholeProseAtEveryLength) {
    const QString full = QString::fromUtf8(GetParam().prose).repeated(3);
    for (const qsizetype step : {1, 2, 5, 13, 40}) {
        GrowingMarkdown growing;
        for (qsizetype length = 0; length < full.size() + step; length += step) {
            const QString prose = full.left(length);
            growing.read(prose);
            ASSERT_EQ(describe(growing.runs()), describe(InlineMarkdown::parse(prose)))
                << "step " << step << " at " << length;
            ASSERT_EQ(InlineMarkdown::plainText(growing.settledRuns()) +
                          InlineMarkdown::plainText(growing.restRuns()),
                      InlineMarkdown::plainText(growing.runs()));
        }
    }
}

// A prose that is replaced rather than extended is read again from its start.
TEST_P(GrowingMarkdownTest, AProseThatDoesNotExtendTheLastIsReadWhole) {
    const QString full = QString::fromUtf8(GetParam().prose).repeated(2);
    for (qsizetype cut = 0; cut < full.size(); cut += 3) {
        GrowingMarkdown growing;
        growing.read(full);
        const QString other = full.left(cut) + QStringLiteral("*x*\n") + full.mid(cut);
        EXPECT_EQ(growing.read(other) == 0, !other.startsWith(full)) << cut;
        ASSERT_EQ(describe(growing.runs()), describe(InlineMarkdown::parse(other))) << cut;
        growing.read(full.left(cut));
        ASSERT_EQ(describe(growing.runs()), describe(InlineMarkdown::parse(full.left(cut)))) << cut;
    }
}

INSTANTIATE_TEST_SUITE_P(Prose, GrowingMarkdownTest, ::testing::ValuesIn(proseRows));

// Streamed line by line, a prose whose forms close on their lines is read again only from its last line, so
// a piece costs what its line costs.
TEST(GrowingMarkdownTest, AStreamedProseIsReadAgainOnlyAfterItsLastSettledLine) {
    const QString line = QStringLiteral("A line with **bold**, `code` and [a link](https://tolm.app).\n");
    GrowingMarkdown growing;
    QString prose;
    qsizetype kept = 0;
    for (int count = 0; count < 200; ++count) {
        prose += line;
        kept = growing.read(prose + QStringLiteral("and a *beginning"));
    }
    EXPECT_EQ(InlineMarkdown::plainText(growing.restRuns()), QStringLiteral("and a *beginning"));
    EXPECT_GT(kept, 0);
    EXPECT_EQ(InlineMarkdown::plainText(growing.settledRuns()).size(),
              InlineMarkdown::plainText(InlineMarkdown::parse(prose)).size());
}

// Something left open keeps the prose after it unsettled, so it is read whole until it closes.
TEST(GrowingMarkdownTest, AnOpenFormHoldsTheSettledPointUntilItCloses) {
    const struct {
        const char* name;
        const char* open;
        const char* close;
    } rows[] = {
        {"emphasis", "an *opened\n", "closed*\n"},
        {"code span", "a `span\n", "ends`\n"},
        {"link text", "a [link\n", "text](https://tolm.app)\n"},
        {"destination", "a [link](https://tolm.app\n", ")\n"},
        {"title", "a [link](https://tolm.app \"title\n", "\")\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        GrowingMarkdown growing;
        QString prose = QStringLiteral("Settled first line.\n");
        growing.read(prose);
        for (const QString& more : {QString::fromUtf8(row.open), QStringLiteral("\n")}) {
            prose += more;
            growing.read(prose);
            EXPECT_EQ(InlineMarkdown::plainText(growing.settledRuns()),
                      QStringLiteral("Settled first line.\n"));
        }
        prose += QString::fromUtf8(row.close);
        growing.read(prose);
        EXPECT_TRUE(growing.restRuns().isEmpty());
        EXPECT_EQ(describe(growing.runs()), describe(InlineMarkdown::parse(prose)));
    }
}

} // namespace
} // namespace tolm
