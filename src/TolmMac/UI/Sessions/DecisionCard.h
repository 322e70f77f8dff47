#pragma once

#include "TolmCore/DecisionAnswer.h"
#include "TolmCore/TerminalDecision.h"

#include <QDir>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace tolm {

class AnswerField;
class OptionRow;
class PrimaryButton;
class SymbolLabel;

// The card that answers one decision an assistant waits on: a choice button per choice of a command or file
// approval, or the options and answer fields of a question with "Send Answer". It only builds the answer and
// reports it; its owner passes back whether the answer is on its way and the error of a failed one.
// No button is a default button: Return never approves or sends.
class DecisionCard final : public QWidget {
    Q_OBJECT

public:
    DecisionCard(TerminalDecision decision, bool answering, std::optional<QString> error,
                 QString home = QDir::homePath(), QWidget* parent = nullptr);
    // Empties every answer field and the typed texts, secrets included.
    ~DecisionCard() override;

    const TerminalDecision& decision() const { return m_decision; }
    bool answering() const { return m_answering; }
    const std::optional<QString>& error() const { return m_error; }

    // A new state of the same decision; what the user entered stays.
    void setDecision(const TerminalDecision& decision);
    void setAnswering(bool answering);
    void setError(const std::optional<QString>& error);

    // The answer "Send Answer" sends now: every entered text, untrimmed, as a one-element list.
    DecisionAnswer typedAnswer() const;
    // The text entered for a question, if any.
    std::optional<QString> typedText(const QString& questionId) const;

    // The first choice whose lower-cased label begins with "allow", "approve", "yes" or "accept".
    static std::optional<TerminalDecision::Choice> primaryChoice(const TerminalDecision& decision);

Q_SIGNALS:
    // A choice button was pressed or "Send Answer" sent the typed answer.
    void answered(const DecisionAnswer& answer);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct QuestionWidgets {
        QString id;
        QList<OptionRow*> options;
        AnswerField* field = nullptr;
    };

    void build();
    QWidget* buildChoices();
    QWidget* buildQuestions();
    void enter(const QString& questionId, const QString& text);
    void showEntered();
    void updateControls();
    void scrubTexts();

    TerminalDecision m_decision;
    bool m_answering;
    std::optional<QString> m_error;
    QString m_home;
    // What the user entered, by question id; entries are never removed.
    QMap<QString, QString> m_answers;

    QVBoxLayout* m_layout;
    QPointer<QWidget> m_body;
    QPointer<QWidget> m_choiceRow;
    QPointer<PrimaryButton> m_send;
    QList<QuestionWidgets> m_questions;
    SymbolLabel* m_waiting;
    SymbolLabel* m_errorLine;
};

} // namespace tolm
