/*
 * Shows one decision with its choices or questions and turns what the user clicks or types into an
 * answered signal. The constructor and setDecision both run build, which replaces the whole body
 * widget, while the waiting and error lines sit outside that body and outlast it. Option clicks
 * and typing both go through enter, which stores the text in m_answers, and showEntered copies
 * that map back to the widgets. The map, not the widgets, therefore holds the input, and a rebuilt
 * body is filled from it. updateControls derives what is enabled or visible from m_answering,
 * m_error and the stored answers.
 */
#include "TolmMac/UI/Sessions/DecisionCard.h"

#include "TolmCore/ProjectCatalog.h"
#include "TolmMac/UI/Components/AnswerField.h"
#include "TolmMac/UI/Components/FlowLayout.h"
#include "TolmMac/UI/Components/PrimaryButton.h"
#include "TolmMac/UI/Components/SecondaryButton.h"
#include "TolmMac/UI/Components/SymbolLabel.h"
#include "TolmMac/UI/Components/SymbolView.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Sessions/CommandView.h"
#include "TolmMac/UI/Sessions/OptionRow.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tolm {

namespace {

constexpr double cornerRadius = 14;

QString sentText() {
    return QStringLiteral("Sent. Waiting for the Mac…");
}

// Returns the label it was given, so that a label can be created, set up and added to a layout in
// one expression.
ThemedLabel* wrapped(ThemedLabel* label, const QString& name) {
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Outside text on a button: shown and named exactly as given, with no "&" turned into a shortcut.
template <typename Button> Button* choiceButton(const TerminalDecision::Choice& choice) {
    auto* button = new Button(choice.label);
    // Has to come after the label: setting a Qt button's text also sets its shortcut from an "&"
    // in that text.
    button->setShortcut(QKeySequence());
    button->setAccessibleName(choice.label);
    button->setObjectName(QStringLiteral("decision.choice.") + choice.id);
    return button;
}

} // namespace

// Both status lines must exist and be in the layout before build runs, because build inserts the
// body above them and ends in updateControls, which uses both pointers. They are created without a
// parent; adding them to the card's layout makes the card their owner.
DecisionCard::DecisionCard(TerminalDecision decision, bool answering, std::optional<QString> error,
                           QString home, QWidget* parent)
    : QWidget(parent)
    , m_decision(std::move(decision))
    , m_answering(answering)
    , m_error(std::move(error))
    , m_home(std::move(home))
    , m_layout(new QVBoxLayout(this))
    , m_waiting(new SymbolLabel(QStringLiteral("checkmark"), sentText(), 12, Theme::Name::secondary))
    , m_errorLine(new SymbolLabel(QStringLiteral("exclamationmark.triangle"), {}, 12, Theme::Name::danger)) {
    setObjectName(QStringLiteral("decision"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_layout->setContentsMargins(16, 16, 16, 16);
    m_layout->setSpacing(12);
    m_waiting->setObjectName(QStringLiteral("decision.waiting"));
    m_errorLine->setObjectName(QStringLiteral("decision.error"));
    m_layout->addWidget(m_waiting);
    m_layout->addWidget(m_errorLine);
    build();
    // A repaint is enough for the card itself, since paintEvent reads Theme::warning() afresh each
    // time.
    Theme::bind(this, [this] { update(); });
}

// The fields still exist at this point: QWidget deletes its child widgets in its own destructor,
// which runs after this body.
DecisionCard::~DecisionCard() {
    scrubTexts();
}

void DecisionCard::scrubTexts() {
    for (const QuestionWidgets& question : std::as_const(m_questions)) {
        if (question.field != nullptr) {
            question.field->clear();
        }
    }
    for (QString& text : m_answers) {
        text.fill(QChar(u' '));
        text.clear();
    }
    m_answers.clear();
}

// The order of the choices decides, not the order of the beginnings: with "Yes" listed before
// "Allow once", "Yes" is returned. The match is on the prefix alone, so "Allowed for now" counts
// too. Without choices or without a match the result is empty, and buildChoices then makes no
// primary button.
std::optional<TerminalDecision::Choice> DecisionCard::primaryChoice(const TerminalDecision& decision) {
    if (!decision.choices) {
        return std::nullopt;
    }
    static const QStringList beginnings{QStringLiteral("allow"), QStringLiteral("approve"),
                                        QStringLiteral("yes"), QStringLiteral("accept")};
    for (const TerminalDecision::Choice& choice : *decision.choices) {
        const QString lowered = choice.label.toLower();
        for (const QString& beginning : beginnings) {
            if (lowered.startsWith(beginning)) {
                return choice;
            }
        }
    }
    return std::nullopt;
}

// A question that was never touched has no key in the result, while a field that was typed in and
// emptied again gives a list with one empty string. The choice part stays empty, as it belongs to
// the buttons of buildChoices.
DecisionAnswer DecisionCard::typedAnswer() const {
    QMap<QString, QStringList> answers;
    for (auto entry = m_answers.cbegin(); entry != m_answers.cend(); ++entry) {
        answers.insert(entry.key(), QStringList{entry.value()});
    }
    return DecisionAnswer{std::move(answers), std::nullopt};
}

// An empty optional means nothing was ever entered; an empty string means the user emptied the
// field again.
std::optional<QString> DecisionCard::typedText(const QString& questionId) const {
    const auto entry = m_answers.constFind(questionId);
    if (entry == m_answers.cend()) {
        return std::nullopt;
    }
    return *entry;
}

// An equal decision returns early, because a rebuild deletes the field the user may be typing in,
// and with it the focus and cursor position. When it does rebuild, m_answers is left alone, so
// questions that keep their id show their earlier text again.
void DecisionCard::setDecision(const TerminalDecision& decision) {
    if (decision == m_decision) {
        return;
    }
    m_decision = decision;
    build();
}

void DecisionCard::setAnswering(bool answering) {
    if (answering != m_answering) {
        m_answering = answering;
        updateControls();
    }
}

void DecisionCard::setError(const std::optional<QString>& error) {
    if (error != m_error) {
        m_error = error;
        updateControls();
    }
}

// m_questions holds plain pointers into the old body, so it is emptied before that body is
// deleted, and buildQuestions fills it again. New widgets start unmarked and empty, which is why
// the method ends with showEntered and updateControls.
void DecisionCard::build() {
    for (const QuestionWidgets& question : std::as_const(m_questions)) {
        if (question.field != nullptr) {
            question.field->clear();
        }
    }
    m_questions.clear();
    // Deletes the old row or questions along with the body, which makes the QPointers m_choiceRow
    // and m_send null. When a question gives way to an approval, for example, m_send stays null
    // and updateControls skips it. On the first run m_body is null and nothing is deleted.
    delete m_body;
    auto* body = new QWidget;
    m_body = body;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    // Every kind other than question takes the path with choice buttons.
    const bool question = m_decision.kind == TerminalDecision::Kind::question;
    auto* symbol = new SymbolView(question ? QStringLiteral("questionmark.bubble.fill")
                                           : QStringLiteral("exclamationmark.shield.fill"),
                                  16, Theme::Name::warning);
    symbol->setObjectName(QStringLiteral("decision.symbol"));
    header->addWidget(symbol, 0, Qt::AlignVCenter);
    header->addWidget(wrapped(new ThemedLabel(m_decision.title, 14, Theme::Name::ink, QFont::DemiBold),
                              QStringLiteral("decision.title")),
                      1);
    column->addLayout(header);

    // An empty message is treated like a missing one, as an empty label would still take up
    // spacing in the column.
    if (m_decision.message && !m_decision.message->isEmpty()) {
        column->addWidget(wrapped(new ThemedLabel(*m_decision.message, 13, Theme::Name::secondary),
                                  QStringLiteral("decision.message")));
    }
    if (m_decision.command) {
        auto* command = new CommandView(*m_decision.command);
        command->setObjectName(QStringLiteral("decision.command"));
        column->addWidget(command);
    }
    if (m_decision.cwd) {
        auto* folder = new ThemedLabel(ProjectCatalog::displayPath(*m_decision.cwd, m_home), 11.5,
                                       Theme::Name::tertiary);
        folder->setObjectName(QStringLiteral("decision.folder"));
        folder->setWordWrap(true);
        column->addWidget(folder);
    }
    column->addWidget(question ? buildQuestions() : buildChoices());
    // Index 0 keeps the body above the waiting and error lines, which are already in the layout
    // after a rebuild too. Inserting it also makes the card its parent.
    m_layout->insertWidget(0, body);
    showEntered();
    updateControls();
}

// The choice found by primaryChoice is recognised here by its id. A decision without a choice list
// gives an empty row.
QWidget* DecisionCard::buildChoices() {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("decision.choices"));
    auto* flow = new FlowLayout(row, 8);
    const std::optional<TerminalDecision::Choice> primary = primaryChoice(m_decision);
    for (const TerminalDecision::Choice& choice :
         m_decision.choices.value_or(QList<TerminalDecision::Choice>{})) {
        // The two branches create different button types, so one is cast to the common base to
        // give the whole expression a single type.
        QAbstractButton* button = primary && primary->id == choice.id
                                      ? static_cast<QAbstractButton*>(choiceButton<PrimaryButton>(choice))
                                      : choiceButton<SecondaryButton>(choice);
        // Copied for the handler, because choice refers into a temporary list that lives only as
        // long as the loop.
        const QString id = choice.id;
        connect(button, &QAbstractButton::clicked, this, [this, id] {
            Q_EMIT answered(DecisionAnswer{std::nullopt, id});
        });
        flow->addWidget(button);
    }
    m_choiceRow = row;
    return row;
}

// Appends one entry per question to m_questions, so it relies on build having emptied that list. A
// question with two options and isOther set gets two rows and a field; one without options gets
// just the field.
QWidget* DecisionCard::buildQuestions() {
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("decision.questions"));
    auto* stack = new QVBoxLayout(block);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    for (const TerminalQuestion& question : m_decision.questions.value_or(QList<TerminalQuestion>{})) {
        QuestionWidgets widgets{question.id, {}, nullptr};
        auto* group = new QVBoxLayout;
        group->setSpacing(6);
        auto* text = wrapped(new ThemedLabel(question.question, 13, Theme::Name::ink, QFont::Medium),
                             QStringLiteral("decision.question.") + question.id);
        group->addWidget(text);
        const QList<TerminalQuestion::Option> options =
            question.options.value_or(QList<TerminalQuestion::Option>{});
        for (qsizetype index = 0; index < options.size(); ++index) {
            const TerminalQuestion::Option& option = options.at(index);
            auto* row = new OptionRow(option.label, option.description);
            row->setObjectName(QStringLiteral("decision.option.%1.%2").arg(question.id).arg(index));
            const QString id = question.id;
            const QString label = option.label;
            // Options and field write to the same entry of m_answers, so the latest input wins.
            // Clicking a row also puts its label into the question's field, if there is one, by
            // way of showEntered.
            connect(row, &QAbstractButton::clicked, this, [this, id, label] { enter(id, label); });
            group->addWidget(row);
            widgets.options.append(row);
        }
        // Without options the field is the sole way to answer, so it is added whatever isOther
        // says.
        if (options.isEmpty() || question.isOther) {
            auto* field = new AnswerField(question.isSecret);
            field->setObjectName(QStringLiteral("decision.answer.") + question.id);
            field->setAccessibleDescription(question.question);
            const QString id = question.id;
            // textEdited reports the user's edits but not setText, so the text that showEntered
            // writes does not come back into enter.
            connect(field, &QLineEdit::textEdited, this,
                    [this, id](const QString& typed) { enter(id, typed); });
            group->addWidget(field);
            widgets.field = field;
        }
        stack->addLayout(group);
        m_questions.append(widgets);
    }
    auto* send = new PrimaryButton(QStringLiteral("Send Answer"));
    send->setObjectName(QStringLiteral("decision.send"));
    // The answer is put together at the moment of the click, from whatever m_answers holds then.
    connect(send, &QAbstractButton::clicked, this, [this] { Q_EMIT answered(typedAnswer()); });
    stack->addWidget(send, 0, Qt::AlignLeft);
    m_send = send;
    return block;
}

// Inserting replaces the earlier text, so a question holds one answer at a time. The refresh that
// follows keeps marks, field and send button in agreement with it.
void DecisionCard::enter(const QString& questionId, const QString& text) {
    m_answers.insert(questionId, text);
    showEntered();
    updateControls();
}

// A row is marked when its label equals the entered text exactly. With options "Yes" and "No" and
// a field, clicking "Yes" marks that row and fills the field; typing on to "Yes, but" removes the
// mark.
void DecisionCard::showEntered() {
    for (const QuestionWidgets& question : std::as_const(m_questions)) {
        const QString text = m_answers.value(question.id);
        // Asked separately because value() also gives an empty string for an unknown id, which
        // would mark an option with an empty label before any input.
        const bool entered = m_answers.contains(question.id);
        for (OptionRow* row : question.options) {
            row->setMarked(entered && row->label() == text);
        }
        // An equal text is not set again, since setText would move the cursor to the end while the
        // user types in the middle.
        if (question.field != nullptr && question.field->text() != text) {
            question.field->setText(text);
        }
    }
}

// At most one of m_choiceRow and m_send exists, depending on the kind of body. While an answer is
// on its way just these are disabled; option rows and fields still take input.
void DecisionCard::updateControls() {
    if (m_choiceRow) {
        m_choiceRow->setEnabled(!m_answering);
    }
    if (m_send) {
        // Depends on the stored answers as well as on the decision, so it is worked out again
        // after each input and each rebuild.
        m_send->setEnabled(!m_answering && typedAnswer().isValid(m_decision));
    }
    m_waiting->setVisible(m_answering);
    m_errorLine->setVisible(m_error.has_value());
    if (m_error) {
        m_errorLine->setText(*m_error);
    }
}

void DecisionCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = Theme::warning();
    // The alpha is scaled, not replaced, so a colour that is already half transparent ends at 0.5
    // × 0.07 = 0.035.
    fill.setAlphaF(fill.alphaF() * 0.07f);
    QColor border = Theme::warning();
    border.setAlphaF(border.alphaF() * 0.35f);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(shape, fill);
    QPainterPath edge;
    // A pen is centred on its path, so the path moves in by half of the 1 pixel line to keep the
    // border inside the widget. In a card 100 wide it runs from 0.5 to 99.5, and the radius
    // shrinks by the same half to 13.5.
    edge.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5,
                        cornerRadius - 0.5);
    painter.strokePath(edge, QPen(border, 1));
}

} // namespace tolm
