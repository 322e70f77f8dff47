#include "TolmMac/UI/Chat/ChatMessageBody.h"

#include "TolmCore/MessageBlock.h"
#include "TolmMac/UI/Chat/ChatCodeBlock.h"
#include "TolmMac/UI/Chat/ChatProseBlock.h"
#include "TolmMac/UI/Chat/ChatProseText.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Components/ThemedLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tolm {

namespace {

constexpr double bodySize = 15;
constexpr double headingSize = 18;
constexpr int indentStep = 12;
constexpr int indentBase = 4;
constexpr int markerWidth = 12;

// The thin bar beside a quote, as tall as the quote's text.
class QuoteBar final : public QWidget {
public:
    QuoteBar() {
        setFixedWidth(3);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        Theme::bind(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Theme::line()); }
};

QHBoxLayout* row(QWidget* holder, int spacing) {
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QWidget* proseEntry(const ChatProseBlock& block) {
    switch (block.kind) {
    case ChatProseBlock::Kind::paragraph:
        return new ChatProseText(block.text, {});
    case ChatProseBlock::Kind::heading: {
        auto* holder = new QWidget;
        holder->setObjectName(QStringLiteral("chatMessageBody.heading"));
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 4, 0, 0);
        layout->addWidget(new ChatProseText(block.text, {headingSize, 5, QFont::DemiBold, Theme::Name::ink}));
        return holder;
    }
    case ChatProseBlock::Kind::list: {
        auto* holder = new QWidget;
        holder->setObjectName(QStringLiteral("chatMessageBody.listItem"));
        auto* layout = row(holder, 10);
        layout->setContentsMargins(block.indent * indentStep + indentBase, 0, 0, 0);
        auto* marker = new ThemedLabel(block.marker, bodySize, Theme::Name::ink);
        marker->setObjectName(QStringLiteral("chatMessageBody.marker"));
        marker->setMinimumWidth(markerWidth);
        marker->setAlignment(Qt::AlignRight | Qt::AlignTop);
        marker->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
        layout->addWidget(marker, 0, Qt::AlignTop);
        layout->addWidget(new ChatProseText(block.text, {}), 1, Qt::AlignTop);
        return holder;
    }
    case ChatProseBlock::Kind::quote: {
        auto* holder = new QWidget;
        holder->setObjectName(QStringLiteral("chatMessageBody.quote"));
        auto* layout = row(holder, 12);
        layout->addWidget(new QuoteBar);
        layout->addWidget(new ChatProseText(block.text, {bodySize, 5, QFont::Normal, Theme::Name::secondary}),
                          1);
        return holder;
    }
    }
    return nullptr;
}

// The paragraphs, headings, list items and quotes between two code blocks; a new prose keeps the entries
// before the first block that changed.
class ProseRun final : public QWidget {
public:
    explicit ProseRun(const QString& prose) {
        setObjectName(QStringLiteral("chatMessageBody.proseBlock"));
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(12);
        setProse(prose);
    }

    void setProse(const QString& prose) {
        const QList<ChatProseBlock> blocks = ChatProseBlock::parse(prose);
        qsizetype same = 0;
        while (same < blocks.size() && same < m_blocks.size() && blocks.at(same) == m_blocks.at(same)) {
            ++same;
        }
        while (m_column->count() > same) {
            QLayoutItem* item = m_column->takeAt(m_column->count() - 1);
            delete item->widget();
            delete item;
        }
        for (qsizetype index = same; index < blocks.size(); ++index) {
            m_column->addWidget(proseEntry(blocks.at(index)));
        }
        m_blocks = blocks;
    }

private:
    QVBoxLayout* m_column;
    QList<ChatProseBlock> m_blocks;
};

} // namespace

ChatMessageBody::ChatMessageBody(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_text(text) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    rebuild();
}

void ChatMessageBody::setText(const QString& text) {
    if (text != m_text) {
        m_text = text;
        rebuild();
    }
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

void ChatMessageBody::rebuild() {
    const QList<MessageBlock> blocks = MessageBlock::split(m_text);
    qsizetype same = 0;
    while (same < blocks.size() && same < m_blocks.size() && blocks.at(same) == m_blocks.at(same)) {
        ++same;
    }
    QLayout* column = layout();
    // A prose block that grew keeps its widget and updates the entries that changed.
    qsizetype kept = same;
    if (same < blocks.size() && same < m_blocks.size() && blocks.at(same).kind == MessageBlock::Kind::text &&
        m_blocks.at(same).kind == MessageBlock::Kind::text) {
        static_cast<ProseRun*>(column->itemAt(int(same))->widget())->setProse(blocks.at(same).content);
        kept = same + 1;
    }
    while (column->count() > kept) {
        QLayoutItem* item = column->takeAt(column->count() - 1);
        delete item->widget();
        delete item;
    }
    for (qsizetype index = kept; index < blocks.size(); ++index) {
        const MessageBlock& block = blocks.at(index);
        if (block.kind == MessageBlock::Kind::code) {
            column->addWidget(new ChatCodeBlock(block.language, block.content));
        } else {
            column->addWidget(new ProseRun(block.content));
        }
    }
    m_blocks = blocks;
}

} // namespace tolm
