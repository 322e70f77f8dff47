#pragma once

#include "TolmCore/MessageBlock.h"
#include "TolmMac/UI/Chat/ChatCodeLines.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace tolm {

class ChatProseDocument;

// The one renderer of a chat message's text: paragraphs, headings, list items and quotes with inline
// Markdown, laid out together as one document between code blocks, and fenced code blocks. What it shows
// depends on the text alone. A text that grows is split again only after its last closed code block, and
// only the block that grew is laid out again: a prose document from its first changed character, an open
// code block by appending lines. A text of few blocks has a view for each; one of many blocks measures them
// all but has views only for those in or near view, so that it holds a bounded number of widgets. While
// assistive technology is active every block has a view with its text in it, since a screen reader reads
// only what has a view.
class ChatMessageBody final : public QWidget {
    Q_OBJECT

public:
    explicit ChatMessageBody(const QString& text, QWidget* parent = nullptr);
    ~ChatMessageBody() override;

    QString text() const { return m_text; }
    void setText(const QString& text);

    // The view of each block, in text order, made now for any block that has none.
    QList<QWidget*> blockWidgets();
    // How many blocks have a view at present.
    int blockViewCount() const;

    // A text of up to this many blocks has a view for each from the start.
    static constexpr qsizetype blocksAlwaysShown = 16;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // As tall as the text needs at the width the body has, once it has one.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Shown {
        MessageBlock block;
        // Prose is written into a document while it has a view, is drawn, or may still grow; otherwise only
        // its measure is kept. Code is measured.
        ChatProseDocument* prose = nullptr;
        ChatCodeLines code;
        QPointer<QWidget> view;
        int top = 0;
        int height = 0;
        // The width `height` was measured at; -1 once the block changed.
        int measuredWidth = -1;
    };

    // Shows `blocks` from the `first` shown block on, keeping the blocks that did not change and updating a
    // changed block of the same kind in place.
    void showBlocks(qsizetype first, const QList<MessageBlock>& blocks);
    void update(Shown& shown, const MessageBlock& block);
    Shown make(const MessageBlock& block);
    void release(Shown& shown);
    // The block's prose document, written now if it has none.
    ChatProseDocument* document(Shown& shown);
    // Lets go of the document of a prose block that has no view, keeping its measure. The last block keeps
    // its document, since a streamed reply grows there.
    void dropDocument(Shown& shown);
    QWidget* makeView(qsizetype index);
    // Makes the view of every block that has none, and the text view of every code block.
    void viewEveryBlock();
    // Puts the widgets of a block's view that take focus into the focus chain after those of the nearest
    // view before it, or else before those of the nearest view after it, so that Tab follows the text
    // whatever order the views were made in.
    void joinFocusChain(qsizetype index);
    // Measures every block at `width` and places the views there.
    void arrange(int width) const;
    void placeViews();
    // Makes the views of the blocks in or near `visible` and lets go of those far from it.
    void showNear(const QRect& visible);
    QRect visibleArea() const;

    QString m_text;
    QList<Shown> m_shown;
    // Where the text may be split again when it grows, and how many blocks lie before that point.
    qsizetype m_settled = 0;
    qsizetype m_settledBlocks = 0;
    // The width the blocks were last measured at, and the height they need there.
    mutable int m_measuredWidth = -1;
    mutable int m_measuredHeight = 0;
    bool m_showPending = false;
};

} // namespace tolm
