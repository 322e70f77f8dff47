#pragma once

#include "TolmMac/UI/Chat/ChatProseBlock.h"
#include "TolmMac/UI/Components/InlineMarkdown.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextDocument>
#include <QTextFormat>

class QPainter;

namespace tolm {

// The paragraphs, headings, list items and quotes between two code blocks of a message, with inline
// Markdown, written as one document. A new prose rewrites the document only from the first character that
// changed, so a growing reply lays out again only the lines it grew. It lays nothing out until it is given a
// width, and it can be measured and drawn whether or not a view shows it.
class ChatProseDocument final : public QTextDocument {
    Q_OBJECT

public:
    explicit ChatProseDocument(QObject* parent = nullptr);

    QString prose() const { return m_prose; }
    // Returns whether the document changed.
    bool setProse(const QString& prose);
    // Writes the whole text again, in the theme's present colours.
    void rewriteAll();

    // The blocks shown, in order, and the text of each as shown, without styling or list markers.
    QList<ChatProseBlock> blocks() const;
    QStringList blockTexts() const;
    // The left edge of each list item's row, in its block order; other blocks are left out.
    QList<int> listIndents() const;
    QStringList listMarkers() const;
    bool hasLink() const;

    // Paints the bars beside quotes that lie within `area`, in the document's coordinates.
    void paintQuoteBars(QPainter& painter, const QRectF& area) const;

    // Marks a quote's text blocks, so that its bar can be painted beside them.
    static constexpr int quoteProperty = QTextFormat::UserProperty + 1;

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
    void insertEntry(QTextCursor& cursor, Entry& entry, bool first);
    void insertRuns(QTextCursor& cursor, const Entry& entry, const QList<InlineRun>& runs, qsizetype from,
                    qsizetype offset);
    // Writes `text` in `format`, a new line of the entry at each line feed.
    void insertLines(QTextCursor& cursor, const Entry& entry, QStringView text,
                     const QTextCharFormat& format);

    QString m_prose;
    QList<Entry> m_entries;
};

} // namespace tolm
