/*
 * Shows a message as a column of widgets, one for each block: a text browser for prose and a
 * bordered panel for code. m_shown holds the blocks in column order beside their widgets.
 * setText() splits the text, for growing text only from m_settled on, and showBlocks() compares
 * the result with m_shown, keeping equal blocks, editing prose in place through refill() and
 * replacing the others. rebuild() starts from nothing, at construction and on a theme change. Link
 * clicks in prose go to openLink(), which checks the address before the opener gets it.
 */
#include "TolmMac/UI/Components/MessageText.h"

#include "TolmCore/MessageBlock.h"
#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/InlineRunFormat.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Components/ThemedLabel.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>

namespace tolm {

namespace {

constexpr double proseSize = 14;
constexpr double proseLineSpacing = 3;

// Read-only, selectable prose as tall as its text at the width it is given.
class ProseView final : public QTextBrowser {
public:
    explicit ProseView(const MessageText* owner) {
        setObjectName(QStringLiteral("messageText.prose"));
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // A click only emits anchorClicked: the browser neither loads the address into itself nor
        // opens it, and openLink() decides.
        setOpenLinks(false);
        setOpenExternalLinks(false);
        // A streamed reply edits the document many times; without this each edit would be kept for
        // undo.
        setUndoRedoEnabled(false);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
        setContextMenuPolicy(Qt::DefaultContextMenu);
        document()->setDocumentMargin(0);
        viewport()->setAutoFillBackground(false);
        setAttribute(Qt::WA_TranslucentBackground);
        setStyleSheet(QStringLiteral("background: transparent"));
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        connect(this, &QTextBrowser::anchorClicked, this, [owner](const QUrl& url) { owner->openLink(url); });
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // At the width the document is laid out for, its own layout answers; only edited lines were laid
        // out again since the last answer.
        if (document()->textWidth() == width) {
            return int(std::ceil(document()->size().height()));
        }
        QTextDocument* copy = document()->clone();
        copy->setTextWidth(width);
        const int height = int(std::ceil(copy->size().height()));
        delete copy;
        return height;
    }
    // After the document was edited: takes the height its text now needs.
    void fitHeight() {
        const int wanted = heightForWidth(width());
        if (wanted != height()) {
            setMinimumHeight(wanted);
            setMaximumHeight(wanted);
        }
        updateGeometry();
    }
    // Once placed, measured at the width it has: another width would lay the whole text out again.
    QSize sizeHint() const override {
        const int width =
            testAttribute(Qt::WA_Resized) ? this->width() : int(std::ceil(document()->idealWidth())) + 1;
        return QSize(width, heightForWidth(width));
    }
    QSize minimumSizeHint() const override { return QSize(40, heightForWidth(std::max(width(), 40))); }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QTextBrowser::resizeEvent(event);
        const int wanted = heightForWidth(width());
        // Setting the limits resizes the view and can bring another resize event; with the width
        // unchanged the heights then agree and it ends.
        if (wanted != height()) {
            setMinimumHeight(wanted);
            setMaximumHeight(wanted);
        }
    }
};

// The colours and fonts are written into the document itself, so a theme change needs the text
// filled in again and not just a repaint.
QTextCharFormat runFormat(const InlineRun& run, double pixelSize) {
    QTextCharFormat surrounding;
    surrounding.setForeground(Theme::ink());
    surrounding.setFont(Fonts::text(pixelSize));
    return inlineRunFormat(surrounding, run, pixelSize);
}

QTextBlockFormat proseBlockFormat(double lineSpacing) {
    QTextBlockFormat block;
    block.setLineHeight(lineSpacing, QTextBlockFormat::LineDistanceHeight);
    return block;
}

// Each line break starts a paragraph of the same spacing; text is inserted as text, never as markup.
void insertRun(QTextCursor& cursor, const QString& text, const QTextCharFormat& format,
               const QTextBlockFormat& block) {
    // A line break becomes one block separator, which takes one document position like the
    // character it replaces: "a\nb" fills three positions. refill() relies on this to use text
    // lengths as cursor positions.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype index = 0; index < lines.size(); ++index) {
        if (index > 0) {
            cursor.insertBlock(block);
        }
        cursor.insertText(lines.at(index), format);
    }
}

bool sameStyle(const InlineRun& left, const InlineRun& right) {
    return left.emphasis == right.emphasis && left.strong == right.strong && left.code == right.code &&
           left.link == right.link;
}

// The sunken, bordered panel behind a code block.
class CodePanel final : public QWidget {
public:
    CodePanel() {
        Theme::bind(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath fill;
        fill.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(fill, Theme::sunken());
        QPainterPath border;
        // Half a pixel inside, so the 1 pixel pen covers whole pixels and is not cut off at the
        // edge; the radius shrinks by the same half.
        border.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9.5, 9.5);
        painter.strokePath(border, QPen(Theme::line(), 1));
    }
};

QWidget* codeBlock(const MessageBlock& block) {
    auto* panel = new CodePanel;
    panel->setObjectName(QStringLiteral("messageText.code"));
    panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);
    if (block.language.has_value()) {
        auto* language = new ThemedLabel(*block.language, 11, Theme::Name::tertiary, QFont::Medium);
        language->setObjectName(QStringLiteral("messageText.language"));
        column->addWidget(language);
    }
    auto* code = new ThemedLabel(block.content, 12.5, Theme::Name::ink);
    code->setObjectName(QStringLiteral("messageText.codeText"));
    code->setFont(Fonts::code(12.5));
    code->setWordWrap(false);
    code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* scroller = new QScrollArea;
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setWidgetResizable(false);
    scroller->setWidget(code);
    // The panel shows through: the scroll area fills its content's background unless told not to.
    code->setAutoFillBackground(false);
    scroller->setAutoFillBackground(false);
    scroller->viewport()->setAutoFillBackground(false);
    // A scroll area that does not resize its widget leaves the size to the caller: the label is
    // sized here to its unwrapped text, and the area then takes its height, so only sideways
    // scrolling is left.
    code->adjustSize();
    scroller->setFixedHeight(code->sizeHint().height());
    column->addWidget(scroller);
    return panel;
}

} // namespace

MessageText::MessageText(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_opener([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    rebuild();
    Theme::bind(this, [this] { rebuild(); });
}

QList<InlineRun> MessageText::markdown(const QString& prose) {
    return InlineMarkdown::parse(prose);
}

void MessageText::fill(QTextDocument& document, const QList<InlineRun>& runs, double pixelSize,
                       double lineSpacing) {
    document.clear();
    document.setDefaultFont(Fonts::text(pixelSize));
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);
    QTextCursor cursor(&document);
    const QTextBlockFormat block = proseBlockFormat(lineSpacing);
    // The cleared document still has one block, which insertRun() does not create, so it gets its
    // format here.
    cursor.setBlockFormat(block);
    for (const InlineRun& run : runs) {
        insertRun(cursor, run.text, runFormat(run, pixelSize), block);
    }
}

// Rewrites only the end of the document. The runs in before describe what it holds from position
// from on, those in after what it is to hold there. Equal runs are skipped, then the shared
// beginning of the first run that differs only in text; the rest is removed and inserted anew.
// Example with from at 0: before is the plain run "a **b", after the plain "a " and a strong "b".
// Two characters are shared, so "**b" goes, the first run adds nothing and the strong "b" follows.
void MessageText::refill(QTextDocument& document, const QList<InlineRun>& before,
                         const QList<InlineRun>& after, double pixelSize, double lineSpacing,
                         qsizetype from) {
    // The runs both share, then the shared beginning of the first run that differs only in its text.
    qsizetype kept = 0;
    qsizetype position = from;
    while (kept < before.size() && kept < after.size() && before.at(kept) == after.at(kept)) {
        position += before.at(kept).text.size();
        ++kept;
    }
    qsizetype sharedText = 0;
    if (kept < before.size() && kept < after.size() && sameStyle(before.at(kept), after.at(kept))) {
        const QString& old = before.at(kept).text;
        const QString& now = after.at(kept).text;
        while (sharedText < old.size() && sharedText < now.size() &&
               old.at(sharedText) == now.at(sharedText)) {
            ++sharedText;
        }
        position += sharedText;
    }
    // Only possible with from at 0 and nothing shared, so replacing the whole document loses no
    // kept text.
    if (position == 0) {
        fill(document, after, pixelSize, lineSpacing);
        return;
    }
    QTextCursor cursor(&document);
    // Groups the removal and the insertions into one change, so the layout does not follow each
    // step.
    cursor.beginEditBlock();
    cursor.setPosition(int(position));
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    const QTextBlockFormat block = proseBlockFormat(lineSpacing);
    for (qsizetype index = kept; index < after.size(); ++index) {
        const InlineRun& run = after.at(index);
        insertRun(cursor, index == kept ? run.text.mid(sharedText) : run.text, runFormat(run, pixelSize),
                  block);
    }
    cursor.endEditBlock();
}

void MessageText::setText(const QString& text) {
    if (text == m_text) {
        return;
    }
    // A streamed reply only grows: what lies before the last closed code block is split once.
    const bool grows = text.startsWith(m_text);
    m_text = text;
    const MessageBlock::Tail tail = MessageBlock::splitFrom(m_text, grows ? m_settled : 0);
    const qsizetype first = grows ? m_settledBlocks : 0;
    showBlocks(first, tail.blocks);
    // The settled offset counts from the start of the text, while tail.settledBlocks counts from
    // first: with 2 blocks settled before and 2 more now, the next growth starts at block index 4.
    m_settled = tail.settled;
    m_settledBlocks = first + tail.settledBlocks;
}

void MessageText::setLinkOpener(LinkOpener opener) {
    m_opener = std::move(opener);
}

// Returns whether the address passed the check, also when no opener is set; a refused one reaches
// no opener.
bool MessageText::openLink(const QUrl& url) const {
    const std::optional<QUrl> safe = InlineMarkdown::safeLink(url);
    if (!safe) {
        return false;
    }
    if (m_opener) {
        m_opener(*safe);
    }
    return true;
}

void MessageText::rebuild() {
    QLayout* column = layout();
    // takeAt() gives up the item but not its widget, so both are deleted. The pointers in m_shown
    // dangle until it is cleared, which must come before showBlocks().
    while (QLayoutItem* item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_shown.clear();
    const MessageBlock::Tail tail = MessageBlock::splitFrom(m_text, 0);
    showBlocks(0, tail.blocks);
    m_settled = tail.settled;
    m_settledBlocks = tail.settledBlocks;
}

MessageText::Shown MessageText::make(const MessageBlock& block) {
    Shown shown{block, nullptr, {}};
    if (block.kind == MessageBlock::Kind::code) {
        shown.widget = codeBlock(block);
        return shown;
    }
    auto* prose = new ProseView(this);
    // The reader stays in Shown, so that a longer text for this block can later be read on from
    // its settled runs.
    shown.markdown.read(block.content);
    fill(*prose->document(), shown.markdown.runs(), proseSize, proseLineSpacing);
    shown.widget = prose;
    return shown;
}

// Makes m_shown match blocks from index first on; entries before first are left alone, so first
// must not exceed the number shown.
void MessageText::showBlocks(qsizetype first, const QList<MessageBlock>& blocks) {
    auto* column = static_cast<QVBoxLayout*>(layout());
    for (qsizetype offset = 0; offset < blocks.size(); ++offset) {
        const qsizetype index = first + offset;
        const MessageBlock& block = blocks.at(offset);
        if (index < m_shown.size()) {
            Shown& shown = m_shown[index];
            if (shown.block == block) {
                continue;
            }
            if (shown.block.kind == MessageBlock::Kind::text && block.kind == MessageBlock::Kind::text) {
                auto* prose = static_cast<ProseView*>(shown.widget);
                // A prose that grew is read, and written, again only after its settled runs.
                const QList<InlineRun> settled = shown.markdown.settledRuns();
                // Both lists are taken before read(), which changes what the reader returns for
                // them.
                const QList<InlineRun> rest = shown.markdown.restRuns();
                const qsizetype kept = shown.markdown.read(block.content);
                if (kept > 0) {
                    // Here kept is the document position where the old settled runs end. Past it
                    // the document shows rest, which is compared with the runs that settled in
                    // this read and the new rest: with 3 settled before and 5 now, that is the
                    // fourth and fifth run and what follows them.
                    refill(*prose->document(), rest,
                           shown.markdown.settledRuns().mid(settled.size()) + shown.markdown.restRuns(),
                           proseSize, proseLineSpacing, kept);
                } else {
                    refill(*prose->document(), settled + rest, shown.markdown.runs(), proseSize,
                           proseLineSpacing);
                }
                prose->fitHeight();
                shown.block = block;
                continue;
            }
            Shown replacement = make(block);
            // replaceWidget() puts the new widget in the old one's place and returns the old
            // layout item, which has to be deleted here along with the old widget.
            delete column->replaceWidget(shown.widget, replacement.widget);
            delete shown.widget;
            shown = std::move(replacement);
            continue;
        }
        Shown added = make(block);
        column->addWidget(added.widget);
        m_shown.append(std::move(added));
    }
    // The text can yield fewer blocks than before: with first at 1, two blocks and four shown, the
    // last widget goes.
    while (m_shown.size() > first + blocks.size()) {
        QWidget* gone = m_shown.takeLast().widget;
        column->removeWidget(gone);
        delete gone;
    }
}

} // namespace tolm
