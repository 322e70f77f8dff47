#pragma once

#include <QString>
#include <QWidget>

namespace tolm {

// The one renderer of a chat message's text: paragraphs, headings, list items and quotes with inline
// Markdown, and fenced code blocks. What it shows depends on the text alone.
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
};

} // namespace tolm
