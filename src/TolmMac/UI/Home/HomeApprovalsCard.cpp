/*
 * Switches the card between an empty text and the first pending decision with a count, depending
 * on whether the feed's list is empty. render() runs once at construction and again on each
 * pendingDecisionsChanged. It updates the standing widgets in place but rebuilds the review
 * button, which is made for one decision. A click hands that decision to HomeCommands::review().
 */
#include "TolmMac/UI/Home/HomeApprovalsCard.h"

#include "TolmMac/UI/Components/Card.h"
#include "TolmMac/UI/Components/LineLimitedLabel.h"
#include "TolmMac/UI/Components/Switch.h"
#include "TolmMac/UI/Components/SymbolView.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Home/ApprovalReviewButton.h"
#include "TolmMac/UI/Home/HomeCommands.h"
#include "TolmMac/UI/Home/HomeFeed.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tolm {

HomeApprovalsCard::HomeApprovalsCard(HomeFeed& feed, HomeCommands& commands, QWidget* parent)
    : QWidget(parent)
    , m_feed(feed)
    , m_commands(commands) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new Card(18, this);
    // Kept as a plain QWidget, but render() casts it back to Card, so it must go on pointing to
    // one.
    m_content = card;
    outer->addWidget(card);
    QVBoxLayout* layout = card->contentLayout();
    layout->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    // As tall as the lid-closed card's header beside it, which holds a switch, so the titles line up.
    header->addStrut(Switch::idealSize().height());
    m_symbol = new SymbolView(QStringLiteral("checkmark.shield"), 16, Theme::Name::secondary, card);
    m_symbol->setObjectName(QStringLiteral("approvalsCard.symbol"));
    header->addWidget(m_symbol, 0, Qt::AlignVCenter);
    auto* title = new ThemedLabel(QStringLiteral("Approvals"), 14, Theme::Name::ink, QFont::DemiBold, card);
    title->setObjectName(QStringLiteral("approvalsCard.title"));
    header->addWidget(title, 0, Qt::AlignVCenter);
    header->addStretch(1);
    m_count = new ThemedLabel({}, 12, Theme::Name::warning, QFont::Medium, card);
    m_count->setObjectName(QStringLiteral("approvalsCard.count"));
    header->addWidget(m_count, 0, Qt::AlignVCenter);
    layout->addLayout(header);

    m_empty = new LineLimitedLabel(
        QStringLiteral("Nothing is waiting for you. Requests from Claude and Codex appear here."), 12.5,
        Theme::Name::secondary, 2, card);
    m_empty->setObjectName(QStringLiteral("approvalsCard.empty"));
    layout->addWidget(m_empty);
    // Takes up the spare height, which keeps the content at the top of the card.
    layout->addStretch(1);

    connect(&m_feed, &HomeFeed::pendingDecisionsChanged, this, &HomeApprovalsCard::render);
    render();
}

QString HomeApprovalsCard::countText(qsizetype waiting) {
    return QStringLiteral("%1 waiting").arg(waiting);
}

void HomeApprovalsCard::render() {
    const QList<PendingDecision> pending = m_feed.pendingDecisions();
    const bool waiting = !pending.isEmpty();
    m_symbol->setSymbol(waiting ? QStringLiteral("exclamationmark.shield.fill")
                                : QStringLiteral("checkmark.shield"));
    m_symbol->setColor(waiting ? Theme::Name::warning : Theme::Name::secondary);
    m_count->setVisible(waiting);
    m_count->setText(waiting ? countText(pending.size()) : QString());
    m_empty->setVisible(!waiting);

    // Read before the delete, since the focus is lost along with the old button.
    const bool hadFocus = m_review && m_review->hasFocus();
    delete m_review;
    // Cleared so that an empty list leaves no dangling pointer for the next render's focus test.
    m_review = nullptr;
    if (waiting) {
        const PendingDecision first = pending.first();
        auto* button = new ApprovalReviewButton(first, m_content);
        button->setObjectName(QStringLiteral("approvalsCard.review"));
        // The decision is captured by value, so a click reviews the one shown on this button and
        // does not look at the feed's list again.
        connect(button, &QAbstractButton::clicked, this, [this, first] { m_commands.review(first); });
        auto* layout = static_cast<Card*>(m_content)->contentLayout();
        // The layout holds the header at 0, the empty text at 1 and the stretch at 2, so index 2
        // puts the button just above the stretch. Adding an item before it means changing this
        // number.
        layout->insertWidget(2, button);
        m_review = button;
        // Lets a keyboard user stay on the button when the list changes under it.
        if (hadFocus) {
            button->setFocus();
        }
    }
    setAccessibleName(QStringLiteral("Approvals"));
    // Reads back the label texts, so it must follow the updates above.
    setAccessibleDescription(waiting ? m_count->text() : m_empty->text());
}

} // namespace tolm
