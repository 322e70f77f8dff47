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

QWidget* proseRun(const QString& prose) {
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("chatMessageBody.proseBlock"));
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    for (const ChatProseBlock& block : ChatProseBlock::parse(prose)) {
        column->addWidget(proseEntry(block));
    }
    return holder;
}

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
    QLayout* column = layout();
    while (QLayoutItem* item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const MessageBlock& block : MessageBlock::split(m_text)) {
        if (block.kind == MessageBlock::Kind::code) {
            column->addWidget(new ChatCodeBlock(block.language, block.content));
        } else {
            column->addWidget(proseRun(block.content));
        }
    }
}

} // namespace tolm
