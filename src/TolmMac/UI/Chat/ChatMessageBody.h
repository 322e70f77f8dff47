#pragma once

#include "TolmCore/MessageBlock.h"

#include <QList>
#include <QString>
#include <QWidget>

namespace tolm {

// The one renderer of a chat message's text: paragraphs, headings, list items and quotes with inline
// Markdown, laid out together as one document between code blocks, and fenced code blocks. What it shows
// depends on the text alone. A text that grows is split again only after its last closed code block, and
// only the block that grew is laid out again: a prose document from its first changed character, an open
// code block by appending lines.
class ChatMessageBody final : public QWidget {
    Q_OBJECT

public:
    explicit ChatMessageBody(const QString& text, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);

    // The widget of each block, in text order.
    QList<QWidget*> blockWidgets() const;

    // As tall as the text needs at the width the body has, once it has one.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    struct Shown {
        MessageBlock block;
        QWidget* widget = nullptr;
    };

    // Shows `blocks` from the `first` shown block on, keeping the widgets of blocks that did not change and
    // updating a changed block of the same kind in place.
    void showBlocks(qsizetype first, const QList<MessageBlock>& blocks);
    static QWidget* make(const MessageBlock& block);

    QString m_text;
    QList<Shown> m_shown;
    // Where the text may be split again when it grows, and how many blocks lie before that point.
    qsizetype m_settled = 0;
    qsizetype m_settledBlocks = 0;
};

} // namespace tolm
