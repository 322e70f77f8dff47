#include "TolmMac/UI/Components/MessageText.h"

#include "TolmCore/MessageBlock.h"
#include "TolmMac/UI/Components/Fonts.h"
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
        setOpenLinks(false);
        setOpenExternalLinks(false);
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
        QTextDocument* copy = document()->clone();
        copy->setTextWidth(width);
        const int height = int(std::ceil(copy->size().height()));
        delete copy;
        return height;
    }
    QSize sizeHint() const override {
        const int width = int(std::ceil(document()->idealWidth())) + 1;
        return QSize(width, heightForWidth(width));
    }
    QSize minimumSizeHint() const override { return QSize(40, heightForWidth(std::max(width(), 40))); }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QTextBrowser::resizeEvent(event);
        const int wanted = heightForWidth(width());
        if (wanted != height()) {
            setMinimumHeight(wanted);
            setMaximumHeight(wanted);
        }
    }
};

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
    QTextBlockFormat block;
    block.setLineHeight(lineSpacing, QTextBlockFormat::LineDistanceHeight);
    cursor.setBlockFormat(block);
    for (const InlineRun& run : runs) {
        QTextCharFormat format;
        format.setForeground(Theme::ink());
        QFont font = run.code ? Fonts::code(pixelSize * 0.93) : Fonts::text(pixelSize);
        if (run.strong) {
            font.setWeight(QFont::DemiBold);
        }
        font.setItalic(run.emphasis);
        format.setFont(font);
        if (run.code) {
            format.setBackground(Theme::selection());
        }
        if (!run.link.isEmpty()) {
            format.setAnchor(true);
            format.setAnchorHref(run.link.toString(QUrl::FullyEncoded));
            format.setForeground(Theme::accent());
            format.setFontUnderline(true);
            format.setToolTip(run.link.toDisplayString().toHtmlEscaped());
        }
        // Each line break starts a paragraph of the same spacing; text is inserted as text, never as markup.
        const QStringList lines = run.text.split(QLatin1Char('\n'));
        for (qsizetype index = 0; index < lines.size(); ++index) {
            if (index > 0) {
                cursor.insertBlock(block);
            }
            cursor.insertText(lines.at(index), format);
        }
    }
}

void MessageText::setText(const QString& text) {
    if (text != m_text) {
        m_text = text;
        rebuild();
    }
}

void MessageText::setLinkOpener(LinkOpener opener) {
    m_opener = std::move(opener);
}

bool MessageText::openLink(const QUrl& url) const {
    if (!InlineMarkdown::isOpenableLink(url)) {
        return false;
    }
    if (m_opener) {
        m_opener(url);
    }
    return true;
}

void MessageText::rebuild() {
    QLayout* column = layout();
    while (QLayoutItem* item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const MessageBlock& block : MessageBlock::split(m_text)) {
        if (block.kind == MessageBlock::Kind::code) {
            column->addWidget(codeBlock(block));
            continue;
        }
        auto* prose = new ProseView(this);
        fill(*prose->document(), markdown(block.content), proseSize, proseLineSpacing);
        column->addWidget(prose);
    }
}

} // namespace tolm
