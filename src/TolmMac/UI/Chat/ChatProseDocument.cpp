/*
 * Writes parsed prose blocks into a text document and keeps, per block, an entry with its parsed
 * runs, the runs as written and the position where its text starts. New prose is compared with
 * these entries: the equal ones at the front stay, and writing resumes inside or at the first that
 * differs. Everything after that point is removed and written again. The incremental path
 * therefore relies on the entries matching the document's text character for character, so text
 * must enter and leave the document only together with them.
 */
#include "TolmMac/UI/Chat/ChatProseDocument.h"

#include "TolmMac/UI/Chat/ChatWordBreaks.h"
#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/InlineRunFormat.h"
#include "TolmMac/UI/Components/MessageText.h"
#include "TolmMac/UI/Components/Theme.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

namespace tolm {

namespace {

constexpr double bodySize = 15;
constexpr double headingSize = 18;
constexpr double lineSpacing = 5;
constexpr int blockSpacing = 12;
constexpr int headingLead = 4;
constexpr int indentStep = 12;
constexpr int indentBase = 4;
constexpr int markerWidth = 12;
constexpr int markerGap = 10;
constexpr int quoteBarWidth = 3;
constexpr int quoteGap = 12;

using Kind = ChatProseBlock::Kind;

// Leaves the text out on purpose: when all else is equal, the block format and marker already in
// the document still fit, and only the text after them needs rewriting.
bool sameShape(const ChatProseBlock& a, const ChatProseBlock& b) {
    return a.id == b.id && a.kind == b.kind && a.marker == b.marker && a.indent == b.indent;
}

bool sameStyle(const InlineRun& a, const InlineRun& b) {
    return a.emphasis == b.emphasis && a.strong == b.strong && a.code == b.code && a.link == b.link;
}

// The distance from the document's left edge to the text. A list item at level 2 gets 2 * 12 + 4 +
// 12 + 10 = 50, a quote 3 + 12 = 15.
int textLeft(const ChatProseBlock& block) {
    switch (block.kind) {
    case Kind::list:
        return block.indent * indentStep + indentBase + markerWidth + markerGap;
    case Kind::quote:
        return quoteBarWidth + quoteGap;
    case Kind::paragraph:
    case Kind::heading:
        break;
    }
    return 0;
}

// The format of an entry's lines after its first.
QTextBlockFormat lineFormat(const ChatProseBlock& block) {
    QTextBlockFormat format;
    format.setLineHeight(lineSpacing, QTextBlockFormat::LineDistanceHeight);
    format.setLeftMargin(textLeft(block));
    if (block.kind == Kind::quote) {
        format.setProperty(ChatProseDocument::quoteProperty, true);
    }
    return format;
}

// The space between entries is the top margin of the later one, so the first entry has none; a
// heading adds 4, which makes 16 after another entry. For a list item at level 1 the text margin
// is 38, the line starts at 16, the marker ends at 28 and the text begins at 38.
QTextBlockFormat firstLineFormat(const ChatProseBlock& block, bool first) {
    QTextBlockFormat format = lineFormat(block);
    format.setTopMargin((first ? 0 : blockSpacing) + (block.kind == Kind::heading ? headingLead : 0));
    if (block.kind == Kind::list) {
        // The marker hangs in the margin, its right edge on the first tab; the second takes the text to where
        // its wrapped lines start. Tabs count from where the line starts.
        format.setTextIndent(-(markerWidth + markerGap));
        format.setTabPositions({QTextOption::Tab(markerWidth, QTextOption::RightTab),
                                QTextOption::Tab(markerWidth + markerGap, QTextOption::LeftTab)});
    }
    return format;
}

// Takes the theme's colours at the time of writing, so text already in the document keeps its old
// colours until rewriteAll.
QTextCharFormat baseFormat(const ChatProseBlock& block) {
    const bool heading = block.kind == Kind::heading;
    QTextCharFormat format;
    format.setFont(Fonts::text(heading ? headingSize : bodySize, heading ? QFont::DemiBold : QFont::Normal));
    format.setForeground(block.kind == Kind::quote ? Theme::secondary() : Theme::ink());
    return format;
}

QTextCharFormat runFormat(const ChatProseBlock& block, const InlineRun& run) {
    return inlineRunFormat(baseFormat(block), run, block.kind == Kind::heading ? headingSize : bodySize);
}

// Works on its own copy; the caller keeps the unmarked runs for reading the text back.
QList<InlineRun> shownRuns(QList<InlineRun> runs) {
    for (InlineRun& run : runs) {
        run.text = ChatWordBreaks::breakLongWords(run.text);
    }
    return runs;
}

} // namespace

ChatProseDocument::ChatProseDocument(QObject* parent)
    : QTextDocument(parent) {
    // With no margin, a block's left margin counts from x = 0, where paintQuoteBars draws the
    // bars.
    setDocumentMargin(0);
    // An undo history would otherwise hold on to the text that each rewrite removes.
    setUndoRedoEnabled(false);
    QTextOption option = defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setDefaultTextOption(option);
    // No layout until a width is asked for: text written before then is laid out once, at that width.
    setPageSize(QSizeF(0, 0));
}

bool ChatProseDocument::setProse(const QString& prose) {
    if (prose == m_prose && !m_entries.isEmpty()) {
        return false;
    }
    m_prose = prose;
    const QList<ChatProseBlock> blocks = ChatProseBlock::parse(prose);
    qsizetype same = 0;
    while (same < blocks.size() && same < m_entries.size() && blocks.at(same) == m_entries.at(same).block) {
        ++same;
    }
    // Different prose can parse to the same blocks, for example when only a blank line was added
    // at the end. The new prose is remembered, but the document stays as it is.
    if (same == blocks.size() && same == m_entries.size()) {
        return false;
    }
    writeFrom(same, blocks);
    return true;
}

bool ChatProseDocument::hasLink() const {
    return std::any_of(m_entries.cbegin(), m_entries.cend(), [](const Entry& entry) {
        return std::any_of(entry.runs.cbegin(), entry.runs.cend(),
                           [](const InlineRun& run) { return !run.link.isEmpty(); });
    });
}

QList<ChatProseBlock> ChatProseDocument::blocks() const {
    QList<ChatProseBlock> result;
    for (const Entry& entry : m_entries) {
        result.append(entry.block);
    }
    return result;
}

// Reads the parsed runs instead of the document, so the marks that let long words break are not in
// the result.
QStringList ChatProseDocument::blockTexts() const {
    QStringList result;
    for (const Entry& entry : m_entries) {
        result.append(InlineMarkdown::plainText(entry.runs));
    }
    return result;
}

QList<int> ChatProseDocument::listIndents() const {
    QList<int> result;
    for (const Entry& entry : m_entries) {
        if (entry.block.kind == Kind::list) {
            const QTextBlock shown = findBlock(entry.start);
            // Takes the marker's width and gap off the text margin again: 50 at level 2 becomes
            // 28, where the row starts.
            result.append(int(shown.blockFormat().leftMargin()) - markerWidth - markerGap);
        }
    }
    return result;
}

QStringList ChatProseDocument::listMarkers() const {
    QStringList result;
    for (const Entry& entry : m_entries) {
        if (entry.block.kind == Kind::list) {
            const QTextBlock shown = findBlock(entry.start);
            // An item's first line reads tab, marker, tab, text, so section 1 between the tabs is
            // the marker.
            result.append(shown.text().section(QLatin1Char('\t'), 1, 1));
        }
    }
    return result;
}

// The blocks are copied before the entries are cleared. With no entries left, writeFrom cannot
// keep any text and takes the path that empties the document.
void ChatProseDocument::rewriteAll() {
    const QList<ChatProseBlock> blocks = this->blocks();
    m_entries.clear();
    writeFrom(0, blocks);
}

// Expects the entries before `first` to equal the blocks at the same places. It removes what
// follows the kept text, then appends the remaining blocks. The edit block joins all steps into
// one change, so that layout does not follow each insertion.
void ChatProseDocument::writeFrom(qsizetype first, const QList<ChatProseBlock>& blocks) {
    QTextDocument* text = this;
    QTextCursor cursor(text);
    cursor.beginEditBlock();
    qsizetype next = first;
    if (first < m_entries.size() && first < blocks.size() &&
        sameShape(m_entries.at(first).block, blocks.at(first))) {
        // The entry that changed keeps its text up to the first character that differs or is set otherwise.
        Entry& entry = m_entries[first];
        QList<InlineRun> runs = MessageText::markdown(blocks.at(first).text);
        QList<InlineRun> shown = shownRuns(runs);
        qsizetype kept = 0;
        qsizetype position = entry.start;
        // Skips the runs that are equal in text and style. Positions can be added up from text
        // sizes because a line feed in a run becomes a block break, which also takes one position.
        while (kept < entry.shown.size() && kept < shown.size() && entry.shown.at(kept) == shown.at(kept)) {
            position += entry.shown.at(kept).text.size();
            ++kept;
        }
        qsizetype shared = 0;
        // Within the first run that differs, a common beginning can stay only if the style is the
        // same. When "Hello wor" grows to "Hello world", 9 characters are shared; firstRedrawn
        // then settles where rewriting starts, as word breaks may depend on what follows.
        if (kept < entry.shown.size() && kept < shown.size() &&
            sameStyle(entry.shown.at(kept), shown.at(kept))) {
            const QString& before = entry.shown.at(kept).text;
            const QString& after = shown.at(kept).text;
            while (shared < before.size() && shared < after.size() && before.at(shared) == after.at(shared)) {
                ++shared;
            }
            shared = ChatWordBreaks::firstRedrawn(before, after, shared);
            position += shared;
        }
        // Removes the rest of this entry and all later entries, which the loop below writes again.
        cursor.setPosition(int(position));
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        entry.block = blocks.at(first);
        // The block must be replaced before this call, because insertRuns takes its formats from
        // the entry.
        insertRuns(cursor, entry, shown, kept, shared);
        entry.runs = std::move(runs);
        entry.shown = std::move(shown);
        next = first + 1;
    } else if (first == 0) {
        text->clear();
        cursor = QTextCursor(text);
    } else if (first < m_entries.size()) {
        // From the line break that ends the last entry kept.
        cursor.setPosition(text->findBlock(m_entries.at(first).start).position() - 1);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    // Drops the entries whose text was removed. `next` counts the entries still valid, including
    // one that was rewritten in part. When blocks were only added, nothing is dropped.
    m_entries.resize(next);
    cursor.movePosition(QTextCursor::End);
    for (qsizetype index = next; index < blocks.size(); ++index) {
        QList<InlineRun> runs = MessageText::markdown(blocks.at(index).text);
        QList<InlineRun> shown = shownRuns(runs);
        Entry entry{blocks.at(index), std::move(runs), std::move(shown), 0};
        insertEntry(cursor, entry, index == 0);
        m_entries.append(std::move(entry));
    }
    cursor.endEditBlock();
}

void ChatProseDocument::insertEntry(QTextCursor& cursor, Entry& entry, bool first) {
    const QTextBlockFormat format = firstLineFormat(entry.block, first);
    const QTextCharFormat base = baseFormat(entry.block);
    // Even an empty document has one block, so the first entry formats that one; inserting another
    // would leave an empty line above it.
    if (first) {
        cursor.setBlockFormat(format);
        cursor.setBlockCharFormat(base);
    } else {
        cursor.insertBlock(format, base);
    }
    if (entry.block.kind == Kind::list) {
        cursor.insertText(QLatin1Char('\t') + entry.block.marker + QLatin1Char('\t'), base);
    }
    // Recorded after the marker and its tabs, so that a partial rewrite never touches them. It
    // stays valid as long as only text behind it changes.
    entry.start = cursor.position();
    insertRuns(cursor, entry, entry.shown, 0, 0);
}

// Writes the runs from index `from` on, leaving out the first `offset` characters of that run,
// since they are already in the document. A new entry passes 0 for both.
void ChatProseDocument::insertRuns(QTextCursor& cursor, const Entry& entry, const QList<InlineRun>& runs,
                                   qsizetype from, qsizetype offset) {
    for (qsizetype index = from; index < runs.size(); ++index) {
        const InlineRun& run = runs.at(index);
        const QTextCharFormat format = runFormat(entry.block, run);
        // Differs from the run's format only in asking the font to skip shaping for the stretches
        // that ChatWordBreaks names.
        QTextCharFormat unshaped = format;
        unshaped.setFontStyleStrategy(
            QFont::StyleStrategy(format.fontStyleStrategy() | QFont::PreferNoShaping));
        const QStringView text(run.text);
        qsizetype at = index == from ? offset : 0;
        for (const ChatWordBreaks::Unshaped& stretch : ChatWordBreaks::unshapedStretches(text)) {
            if (stretch.to <= at) {
                continue;
            }
            // A stretch may begin before the kept text ends. With offset 5 and a stretch from 3 to
            // 8, nothing is written as ordinary text, characters 5 to 7 go in unshaped, and the
            // loop goes on at 8.
            const qsizetype start = std::max(at, stretch.from);
            insertLines(cursor, entry, text.mid(at, start - at), format);
            cursor.insertText(text.mid(start, stretch.to - start).toString(), unshaped);
            at = stretch.to;
        }
        insertLines(cursor, entry, text.mid(at), format);
    }
}

// For "a\nb" it writes "a", starts a block and writes "b". The new block has neither the top
// margin nor the hanging indent of a first line, so it lines up with the text above; in a quote it
// also carries the mark for the bar.
void ChatProseDocument::insertLines(QTextCursor& cursor, const Entry& entry, QStringView text,
                                    const QTextCharFormat& format) {
    qsizetype start = 0;
    while (true) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        cursor.insertText(text.mid(start, end < 0 ? text.size() - start : end - start).toString(), format);
        if (end < 0) {
            break;
        }
        cursor.insertBlock(lineFormat(entry.block), baseFormat(entry.block));
        start = end + 1;
    }
}

void ChatProseDocument::paintQuoteBars(QPainter& painter, const QRectF& area) const {
    const QColor bar = Theme::line();
    QAbstractTextDocumentLayout* layout = documentLayout();
    for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
        if (!block.blockFormat().hasProperty(quoteProperty)) {
            continue;
        }
        // The block's rectangle already starts below its top margin.
        const QRectF box = layout->blockBoundingRect(block);
        // Blocks run from top to bottom, so no later quote can reach the area either.
        if (box.top() > area.bottom()) {
            break;
        }
        if (box.bottom() >= area.top()) {
            painter.fillRect(QRectF(0, box.top(), quoteBarWidth, box.height()), bar);
        }
    }
}

} // namespace tolm
