#pragma once

#include "TolmMac/UI/Sessions/DecisionCard.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace tolm {

// A column of decision cards, each kept under its key so that what the user entered in a card survives every
// refresh of the same decision; a card whose key leaves the list goes away.
class DecisionCardList final : public QWidget {
    Q_OBJECT

public:
    struct Entry {
        QString key;
        TerminalDecision decision;
        bool answering = false;
        std::optional<QString> error;
        // What answering this decision does.
        std::function<void(const DecisionAnswer&)> answer;
    };

    DecisionCardList(QString home, int spacing, QWidget* parent = nullptr);

    void setEntries(const QList<Entry>& entries);
    QList<DecisionCard*> cards() const;
    DecisionCard* card(const QString& key) const { return m_cards.value(key); }

private:
    QString m_home;
    QVBoxLayout* m_layout;
    QHash<QString, DecisionCard*> m_cards;
    QHash<QString, std::function<void(const DecisionAnswer&)>> m_answers;
    QStringList m_order;
};

} // namespace tolm
