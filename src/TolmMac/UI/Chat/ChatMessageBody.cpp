#include "TolmMac/UI/Chat/ChatMessageBody.h"

#include "TolmMac/UI/Chat/ChatCodeBlock.h"
#include "TolmMac/UI/Chat/ChatProseText.h"

#include <QVBoxLayout>

namespace tolm {

ChatMessageBody::ChatMessageBody(const QString& text, QWidget* parent)
    : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    setText(text);
}

void ChatMessageBody::setText(const QString& text) {
    if (text == m_text && !(text.isEmpty() && m_shown.isEmpty())) {
        return;
    }
    // A streamed reply only grows: what lies before its last closed code block is split once.
    const bool grows = !m_text.isEmpty() && text.startsWith(m_text);
    m_text = text;
    const MessageBlock::Tail tail = MessageBlock::splitFrom(m_text, grows ? m_settled : 0);
    const qsizetype first = grows ? m_settledBlocks : 0;
    showBlocks(first, tail.blocks);
    m_settled = tail.settled;
    m_settledBlocks = first + tail.settledBlocks;
    // Whoever measured the body measures it again, now rather than after the next turn of the event loop.
    updateGeometry();
}

QList<QWidget*> ChatMessageBody::blockWidgets() const {
    QList<QWidget*> widgets;
    for (const Shown& shown : m_shown) {
        widgets.append(shown.widget);
    }
    return widgets;
}

QSize ChatMessageBody::sizeHint() const {
    const QSize natural = QWidget::sizeHint();
    if (!testAttribute(Qt::WA_Resized) || !hasHeightForWidth()) {
        return natural;
    }
    return QSize(natural.width(), heightForWidth(width()));
}

QSize ChatMessageBody::minimumSizeHint() const {
    const QSize natural = QWidget::minimumSizeHint();
    if (!testAttribute(Qt::WA_Resized) || !hasHeightForWidth()) {
        return natural;
    }
    return QSize(natural.width(), heightForWidth(width()));
}

QWidget* ChatMessageBody::make(const MessageBlock& block) {
    if (block.kind == MessageBlock::Kind::code) {
        return new ChatCodeBlock(block.language, block.content);
    }
    return new ChatProseText(block.content);
}

void ChatMessageBody::showBlocks(qsizetype first, const QList<MessageBlock>& blocks) {
    auto* column = static_cast<QVBoxLayout*>(layout());
    for (qsizetype offset = 0; offset < blocks.size(); ++offset) {
        const qsizetype index = first + offset;
        const MessageBlock& block = blocks.at(offset);
        if (index < m_shown.size()) {
            Shown& shown = m_shown[index];
            if (shown.block == block) {
                continue;
            }
            if (shown.block.kind == block.kind && shown.block.language == block.language) {
                if (block.kind == MessageBlock::Kind::code) {
                    static_cast<ChatCodeBlock*>(shown.widget)->setCode(block.content);
                } else {
                    static_cast<ChatProseText*>(shown.widget)->setProse(block.content);
                }
                shown.block = block;
                continue;
            }
            QWidget* replacement = make(block);
            delete column->replaceWidget(shown.widget, replacement);
            delete shown.widget;
            shown = Shown{block, replacement};
            continue;
        }
        QWidget* added = make(block);
        column->addWidget(added);
        m_shown.append(Shown{block, added});
    }
    while (m_shown.size() > first + blocks.size()) {
        QWidget* gone = m_shown.takeLast().widget;
        column->removeWidget(gone);
        delete gone;
    }
}

} // namespace tolm
