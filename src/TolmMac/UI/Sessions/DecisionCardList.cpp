/*
 * Brings a column of cards in line with the list given to setEntries: cards whose key is gone are
 * deleted, known ones are updated in place and new ones are created. Each card is connected once,
 * and its handler looks up the callback by key, so a refresh can replace the callback without
 * reconnecting.
 */
#include "TolmMac/UI/Sessions/DecisionCardList.h"

#include <QSet>
#include <QVBoxLayout>

namespace tolm {

DecisionCardList::DecisionCardList(QString home, int spacing, QWidget* parent)
    : QWidget(parent)
    , m_home(std::move(home))
    , m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(spacing);
}

void DecisionCardList::setEntries(const QList<Entry>& entries) {
    QSet<QString> keys;
    QStringList order;
    for (const Entry& entry : entries) {
        keys.insert(entry.key);
        order.append(entry.key);
    }
    for (auto card = m_cards.begin(); card != m_cards.end();) {
        if (!keys.contains(card.key())) {
            m_answers.remove(card.key());
            delete card.value();
            card = m_cards.erase(card);
        } else {
            ++card;
        }
    }
    for (qsizetype index = 0; index < entries.size(); ++index) {
        const Entry& entry = entries.at(index);
        DecisionCard* card = m_cards.value(entry.key);
        if (card == nullptr) {
            card = new DecisionCard(entry.decision, entry.answering, entry.error, m_home);
            card->setObjectName(QStringLiteral("decision.") + entry.key);
            connect(card, &DecisionCard::answered, this,
                    [this, key = entry.key](const DecisionAnswer& answer) {
                        // Copied out before the call, because the action may lead back to
                        // setEntries, which changes m_answers. An empty function is skipped.
                        const auto action = m_answers.value(key);
                        if (action) {
                            action(answer);
                        }
                    });
            m_cards.insert(entry.key, card);
        } else {
            card->setDecision(entry.decision);
            card->setAnswering(entry.answering);
            card->setError(entry.error);
        }
        m_answers.insert(entry.key, entry.answer);
        // Cards already in place are not moved. When A, B, C becomes C, A, B, just C is inserted
        // at 0, which leaves A and B at 1 and 2. A new card has index -1 and is always inserted.
        if (m_layout->indexOf(card) != index) {
            m_layout->insertWidget(int(index), card);
        }
    }
    m_order = order;
    setVisible(!entries.isEmpty());
}

QList<DecisionCard*> DecisionCardList::cards() const {
    QList<DecisionCard*> shown;
    for (const QString& key : m_order) {
        shown.append(m_cards.value(key));
    }
    return shown;
}

} // namespace tolm
