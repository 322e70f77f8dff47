#pragma once

#include "TolmMac/UI/Chat/ChatDocumentView.h"
#include "TolmMac/UI/Chat/ChatProseBlock.h"
#include "TolmMac/UI/Components/InlineMarkdown.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextFormat>

namespace tolm {

// The paragraphs, headings, list items and quotes between two code blocks of a message, with inline
// Markdown, laid out together as one selectable document. A new prose rewrites the document only from the
// first character that changed, so a growing reply lays out again only the lines it grew. Links open in
// the browser only for http, https and mailto; hovering one shows where it goes.
class ChatProseText final : public ChatDocumentView {
    Q_OBJECT

public:
    explicit ChatProseText(const QString& prose, QWidget* parent = nullptr);

    QString prose() const { return m_prose; }
    void setProse(const QString& prose);

    // The blocks shown, in order, and the text of each as shown, without styling or list markers.
    QList<ChatProseBlock> blocks() const;
    QStringList blockTexts() const;
    // The text as shown, without styling.
    QString plainText() const { return blockTexts().join(QLatin1Char('\n')); }
    // The left edge of each list item's text, in its block order; other blocks are left out.
    QList<int> listIndents() const;
    QStringList listMarkers() const;

    // Marks a quote's text blocks, so that its bar can be painted beside them.
    static constexpr int quoteProperty = QTextFormat::UserProperty + 1;

protected:
    // Copies the text as written, without the marks that let long words break.
    QMimeData* createMimeDataFromSelection() const override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Entry {
        ChatProseBlock block;
        QList<InlineRun> runs;
        // The runs as written into the document, long words marked where they may break.
        QList<InlineRun> shown;
        // Where the entry's text starts in the document.
        int start = 0;
    };

    // Writes the entries from `first` on after the document's text that is kept.
    void writeFrom(qsizetype first, const QList<ChatProseBlock>& blocks);
    void rewriteAll();
    void insertEntry(QTextCursor& cursor, Entry& entry, bool first);
    void insertRuns(QTextCursor& cursor, const Entry& entry, const QList<InlineRun>& runs, qsizetype from,
                    qsizetype offset);

    QString m_prose;
    QList<Entry> m_entries;
};

} // namespace tolm
