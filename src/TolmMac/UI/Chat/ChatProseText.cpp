#include "TolmMac/UI/Chat/ChatProseText.h"

#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/MessageText.h"

#include <QDesktopServices>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tolm {

ChatProseText::ChatProseText(const QString& markdown, Style style, QWidget* parent)
    : QTextBrowser(parent)
    , m_runs(MessageText::markdown(markdown))
    , m_style(style) {
    setObjectName(QStringLiteral("chatMessageBody.prose"));
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
    // Keyboard selection lets the text be reached and copied without a mouse.
    setTextInteractionFlags(Qt::TextBrowserInteraction);
    // Only text with links takes part in the Tab order, so that each link can be reached from the keyboard.
    const bool hasLink =
        std::any_of(m_runs.cbegin(), m_runs.cend(), [](const InlineRun& run) { return !run.link.isEmpty(); });
    setFocusPolicy(hasLink ? Qt::StrongFocus : Qt::ClickFocus);
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("background: transparent"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
        if (InlineMarkdown::isOpenableLink(url)) {
            QDesktopServices::openUrl(url);
        }
    });
    Theme::bind(this, [this] { render(); });
}

void ChatProseText::render() {
    MessageText::fill(*document(), m_runs, m_style.pixelSize, m_style.lineSpacing);
    if (m_style.weight != QFont::Normal || m_style.color != Theme::Name::ink) {
        // Restyles every fragment but keeps what marks links and code apart.
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
                const QTextFragment piece = fragment.fragment();
                QTextCharFormat format = piece.charFormat();
                if (!format.isAnchor()) {
                    format.setForeground(Theme::color(m_style.color));
                }
                if (m_style.weight != QFont::Normal) {
                    format.setFontWeight(m_style.weight);
                }
                QTextCursor cursor(document());
                cursor.setPosition(piece.position());
                cursor.setPosition(piece.position() + piece.length(), QTextCursor::KeepAnchor);
                cursor.setCharFormat(format);
            }
        }
    }
    QPalette colors = palette();
    colors.setColor(QPalette::Highlight, Theme::selection());
    colors.setColor(QPalette::HighlightedText, Theme::ink());
    setPalette(colors);
    updateGeometry();
}

int ChatProseText::heightForWidth(int width) const {
    std::unique_ptr<QTextDocument> copy(document()->clone());
    copy->setTextWidth(std::max(width, 1));
    return int(std::ceil(copy->size().height()));
}

QSize ChatProseText::sizeHint() const {
    const int width = int(std::ceil(document()->idealWidth())) + 1;
    return QSize(width, heightForWidth(width));
}

QSize ChatProseText::minimumSizeHint() const {
    return QSize(40, heightForWidth(std::max(width(), 40)));
}

void ChatProseText::resizeEvent(QResizeEvent* event) {
    QTextBrowser::resizeEvent(event);
    const int wanted = heightForWidth(width());
    if (wanted != height()) {
        setFixedHeight(wanted);
    }
}

} // namespace tolm
