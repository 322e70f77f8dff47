#include "TolmMac/UI/Chat/ChatProseText.h"

#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/MessageText.h"

#include <QDesktopServices>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace tolm {

ChatProseText::ChatProseText(const QString& markdown, Style style, QWidget* parent)
    : QLabel(parent)
    , m_runs(MessageText::markdown(markdown))
    , m_style(style) {
    setObjectName(QStringLiteral("chatMessageBody.prose"));
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    setOpenExternalLinks(false);
    setFont(Fonts::text(style.pixelSize, style.weight));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const bool hasLink =
        std::any_of(m_runs.cbegin(), m_runs.cend(), [](const InlineRun& run) { return !run.link.isEmpty(); });
    // Only text with links takes part in the Tab order, so that each link can be reached from the keyboard.
    setTextInteractionFlags(hasLink ? Qt::TextBrowserInteraction : Qt::TextSelectableByMouse);
    setFocusPolicy(hasLink ? Qt::StrongFocus : Qt::ClickFocus);
    connect(this, &QLabel::linkActivated, this, [](const QString& link) {
        const QUrl url(link);
        if (InlineMarkdown::isOpenableLink(url)) {
            QDesktopServices::openUrl(url);
        }
    });
    Theme::bind(this, [this] { render(); });
}

void ChatProseText::render() {
    // Styled runs are laid out once as a document, then shown from its markup; the text of the runs is
    // inserted as text, so nothing from the message is ever read as markup.
    QTextDocument document;
    MessageText::fill(document, m_runs, m_style.pixelSize, m_style.lineSpacing);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment piece = fragment.fragment();
            QTextCharFormat format = piece.charFormat();
            if (!format.isAnchor()) {
                format.setForeground(Theme::color(m_style.color));
            }
            if (m_style.weight != QFont::Normal) {
                format.setFontWeight(m_style.weight);
            }
            QTextCursor cursor(&document);
            cursor.setPosition(piece.position());
            cursor.setPosition(piece.position() + piece.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    }
    setText(document.toHtml());
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, Theme::color(m_style.color));
    colors.setColor(QPalette::Highlight, Theme::selection());
    colors.setColor(QPalette::HighlightedText, Theme::ink());
    setPalette(colors);
}

} // namespace tolm
