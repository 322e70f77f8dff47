#pragma once

#include "TolmCore/MessageBlock.h"

#include <QList>
#include <QString>
#include <QWidget>

namespace tolm {

// The one renderer of a chat message's text: paragraphs, headings, list items and quotes with inline
// Markdown, and fenced code blocks. What it shows depends on the text alone. A new text rebuilds only the
// blocks from the first one that changed, so a growing reply redraws its tail, not the whole message.
class ChatMessageBody final : public QWidget {
    Q_OBJECT

public:
    explicit ChatMessageBody(const QString& text, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);

    // As tall as the text needs at the width the body has, once it has one.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void rebuild();

    QString m_text;
    QList<MessageBlock> m_blocks;
};

} // namespace tolm
