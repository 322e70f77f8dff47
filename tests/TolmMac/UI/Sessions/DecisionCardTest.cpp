#include "TolmMac/UI/Sessions/DecisionCard.h"

#include "AccessibilityWalk.h"
#include "TolmMac/UI/Components/AnswerField.h"
#include "TolmMac/UI/Components/StyledButton.h"
#include "TolmMac/UI/Components/SymbolLabel.h"
#include "TolmMac/UI/Sessions/CommandView.h"
#include "TolmMac/UI/Sessions/OptionRow.h"

#include <QAccessible>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace tolm {
namespace {

using Choice = TerminalDecision::Choice;
using Option = TerminalQuestion::Option;

TerminalDecision approval(QList<Choice> choices) {
    TerminalDecision decision;
    decision.id = QStringLiteral("d1");
    decision.kind = TerminalDecision::Kind::command;
    decision.title = QStringLiteral("Run a command");
    decision.command = QStringLiteral("npm test");
    decision.choices = std::move(choices);
    return decision;
}

TerminalQuestion question(const QString& id, std::optional<QList<Option>> options, bool isOther = false,
                          bool isSecret = false) {
    TerminalQuestion asked;
    asked.id = id;
    asked.question = QStringLiteral("Which one?");
    asked.options = std::move(options);
    asked.isOther = isOther;
    asked.isSecret = isSecret;
    return asked;
}

TerminalDecision asking(std::optional<QList<TerminalQuestion>> questions) {
    TerminalDecision decision;
    decision.id = QStringLiteral("q1");
    decision.kind = TerminalDecision::Kind::question;
    decision.title = QStringLiteral("Claude has a question");
    decision.questions = std::move(questions);
    return decision;
}

QList<Option> options(const QStringList& labels) {
    QList<Option> made;
    for (const QString& label : labels) {
        made.append(Option{label, {}});
    }
    return made;
}

struct Card {
    explicit Card(TerminalDecision decision, bool answering = false, std::optional<QString> error = {})
        : view(std::make_unique<DecisionCard>(std::move(decision), answering, std::move(error),
                                              QStringLiteral("/Users/ada"))) {
        QObject::connect(view.get(), &DecisionCard::answered,
                         [this](const DecisionAnswer& answer) { answers.append(answer); });
        view->resize(520, view->sizeHint().height());
    }
    template <typename Widget = QWidget> Widget* find(const QString& name) const {
        return view->findChild<Widget*>(name);
    }
    QAbstractButton* send() const { return find<QAbstractButton>(QStringLiteral("decision.send")); }
    void type(const QString& questionId, const QString& text) const {
        auto* field = find<QLineEdit>(QStringLiteral("decision.answer.") + questionId);
        EXPECT_NE(field, nullptr);
        field->setFocus();
        field->selectAll();
        if (text.isEmpty()) {
            QTest::keyClick(field, Qt::Key_Backspace);
            return;
        }
        // Committed like an input method does, so that long texts and characters beyond one code unit
        // arrive as one edit.
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(field, &commit);
    }
    void pick(const QString& questionId, int index) const {
        QTest::mouseClick(
            find<QAbstractButton>(QStringLiteral("decision.option.%1.%2").arg(questionId).arg(index)),
            Qt::LeftButton);
    }

    QList<DecisionAnswer> answers;
    std::unique_ptr<DecisionCard> view;
};

struct PrimaryRow {
    const char* name;
    QStringList labels;
    const char* primary;
    friend void PrintTo(const PrimaryRow& row, std::ostream* out) { *out << row.name; }
};

class PrimaryChoiceTest : public ::testing::TestWithParam<PrimaryRow> {};

TEST_P(PrimaryChoiceTest, FirstLabelBeginningWithAnApprovalWordIsPrimary) {
    const PrimaryRow& row = GetParam();
    QList<Choice> choices;
    for (qsizetype index = 0; index < row.labels.size(); ++index) {
        choices.append(Choice{QStringLiteral("c%1").arg(index), row.labels.at(index)});
    }
    const std::optional<Choice> primary = DecisionCard::primaryChoice(approval(choices));
    EXPECT_EQ(primary ? primary->label.toStdString() : std::string(), row.primary);
    Card card(approval(choices));
    for (const Choice& choice : choices) {
        auto* button = card.find<StyledButton>(QStringLiteral("decision.choice.") + choice.id);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->kind(),
                  choice.label.toStdString() == row.primary ? ButtonKind::primary : ButtonKind::secondary);
    }
}

INSTANTIATE_TEST_SUITE_P(Labels, PrimaryChoiceTest,
                         ::testing::Values(PrimaryRow{"allowSecond", {"Deny", "Allow once"}, "Allow once"},
                                           PrimaryRow{"firstYesOnly", {"Yes", "Yes, always"}, "Yes"},
                                           PrimaryRow{"capitals", {"No", "ALLOW"}, "ALLOW"},
                                           PrimaryRow{"leadingBlank", {" Allow", "Deny"}, ""},
                                           PrimaryRow{"alwaysAllow", {"Always allow", "Deny"}, ""},
                                           PrimaryRow{"approved", {"Deny", "Approved"}, "Approved"},
                                           PrimaryRow{"yesterday", {"Yesterday"}, "Yesterday"},
                                           PrimaryRow{"acceptAfterApprove", {"Accept", "Approve"}, "Accept"},
                                           PrimaryRow{"none", {}, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

struct EnableRow {
    const char* name;
    std::optional<QList<TerminalQuestion>> questions;
    // Question id and text, typed or picked ("#n" picks option n).
    QList<std::pair<QString, QString>> entries;
    bool enabled;
    friend void PrintTo(const EnableRow& row, std::ostream* out) { *out << row.name; }
};

class SendAnswerEnableTest : public ::testing::TestWithParam<EnableRow> {};

TEST_P(SendAnswerEnableTest, EnabledExactlyWhenTheAnswerIsValid) {
    const EnableRow& row = GetParam();
    Card card(asking(row.questions));
    ASSERT_NE(card.send(), nullptr);
    EXPECT_FALSE(card.send()->isEnabled());
    for (const auto& [id, text] : row.entries) {
        if (text.startsWith(QLatin1Char('#'))) {
            card.pick(id, text.mid(1).toInt());
        } else {
            card.type(id, text);
        }
    }
    EXPECT_EQ(card.send()->isEnabled(), row.enabled);
    EXPECT_EQ(card.view->typedAnswer().isValid(card.view->decision()), row.enabled);
}

const QString q1 = QStringLiteral("q1");
const QString q2 = QStringLiteral("q2");
const QString atLimit(8000, QLatin1Char('x'));
const QString pastLimit(8001, QLatin1Char('x'));
// 8,000 user-perceived characters of two code units each.
const QString emojiAtLimit = QString(QStringLiteral("😀")).repeated(8000);

INSTANTIATE_TEST_SUITE_P(
    Answers, SendAnswerEnableTest,
    ::testing::Values(
        EnableRow{"nothingEntered", QList<TerminalQuestion>{question(q1, std::nullopt)}, {}, false},
        EnableRow{"freeText", QList<TerminalQuestion>{question(q1, std::nullopt)}, {{q1, "main"}}, true},
        EnableRow{
            "blanksAndTabs", QList<TerminalQuestion>{question(q1, std::nullopt)}, {{q1, "  \t "}}, false},
        EnableRow{"exactly8000", QList<TerminalQuestion>{question(q1, std::nullopt)}, {{q1, atLimit}}, true},
        EnableRow{"8001", QList<TerminalQuestion>{question(q1, std::nullopt)}, {{q1, pastLimit}}, false},
        EnableRow{
            "8000Perceived", QList<TerminalQuestion>{question(q1, std::nullopt)}, {{q1, emojiAtLimit}}, true},
        EnableRow{"8001Perceived",
                  QList<TerminalQuestion>{question(q1, std::nullopt)},
                  {{q1, emojiAtLimit + QStringLiteral("😀")}},
                  false},
        EnableRow{"optionPicked",
                  QList<TerminalQuestion>{question(q1, options({"Yes", "No"}))},
                  {{q1, "#1"}},
                  true},
        EnableRow{
            "optionsOnlyUnpicked", QList<TerminalQuestion>{question(q1, options({"Yes", "No"}))}, {}, false},
        EnableRow{"isOtherFreeText",
                  QList<TerminalQuestion>{question(q1, options({"Yes", "No"}), true)},
                  {{q1, "maybe"}},
                  true},
        EnableRow{"isOtherCaseDiffers",
                  QList<TerminalQuestion>{question(q1, options({"Yes", "No"}), true)},
                  {{q1, "yes"}},
                  true},
        EnableRow{"emptyOptionsActsAsFreeText",
                  QList<TerminalQuestion>{question(q1, QList<Option>{})},
                  {{q1, "anything"}},
                  true},
        EnableRow{"oneOfTwoAnswered",
                  QList<TerminalQuestion>{question(q1, std::nullopt), question(q2, options({"A"}))},
                  {{q1, "x"}},
                  false},
        EnableRow{"bothAnswered",
                  QList<TerminalQuestion>{question(q1, std::nullopt), question(q2, options({"A"}))},
                  {{q1, "x"}, {q2, "#0"}},
                  true},
        EnableRow{"fieldEmptiedAgain",
                  QList<TerminalQuestion>{question(q1, std::nullopt)},
                  {{q1, "x"}, {q1, ""}},
                  false},
        EnableRow{"noQuestions", QList<TerminalQuestion>{}, {}, false},
        EnableRow{"questionsAbsent", std::nullopt, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecisionCardTest, ChoiceButtonsAnswerWithTheirIdOncePerPressAndNeverOnReturn) {
    Card card(approval({Choice{QStringLiteral("deny"), QStringLiteral("Deny")},
                        Choice{QStringLiteral("allow"), QStringLiteral("&Allow once")}}));
    auto* allow = card.find<QAbstractButton>(QStringLiteral("decision.choice.allow"));
    ASSERT_NE(allow, nullptr);
    EXPECT_EQ(allow->accessibleName(), QStringLiteral("&Allow once"));
    EXPECT_TRUE(allow->shortcut().isEmpty());
    card.view->show();
    allow->setFocus();
    QTest::keyClick(allow, Qt::Key_Return);
    QTest::keyClick(allow, Qt::Key_Enter);
    QTest::keyClick(card.view.get(), Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(card.answers.isEmpty());
    QTest::mouseClick(allow, Qt::LeftButton);
    QTest::keyClick(allow, Qt::Key_Space);
    ASSERT_EQ(card.answers.size(), 2);
    for (const DecisionAnswer& answer : card.answers) {
        EXPECT_EQ(answer, (DecisionAnswer{std::nullopt, QStringLiteral("allow")}));
    }
    card.view->setAnswering(true);
    QTest::mouseClick(allow, Qt::LeftButton);
    EXPECT_FALSE(allow->isEnabled());
    EXPECT_EQ(card.answers.size(), 2);
}

TEST(DecisionCardTest, SendsEveryEntryUntrimmedAsOneElementLists) {
    Card card(asking(QList<TerminalQuestion>{question(q1, std::nullopt),
                                             question(q2, options({"Red", "Blue"}), false, true)}));
    card.type(q1, QStringLiteral("  two words  "));
    card.pick(q2, 1);
    auto* secret = card.find<AnswerField>(QStringLiteral("decision.answer.q2"));
    EXPECT_EQ(secret, nullptr) << "a question with options and without isOther has no field";
    card.find<QLineEdit>(QStringLiteral("decision.answer.q1"))->setFocus();
    QTest::keyClick(card.find<QLineEdit>(QStringLiteral("decision.answer.q1")), Qt::Key_Return);
    EXPECT_TRUE(card.answers.isEmpty());
    QTest::mouseClick(card.send(), Qt::LeftButton);
    ASSERT_EQ(card.answers.size(), 1);
    const DecisionAnswer expected{
        QMap<QString, QStringList>{{q1, {QStringLiteral("  two words  ")}}, {q2, {QStringLiteral("Blue")}}},
        std::nullopt};
    EXPECT_EQ(card.answers.first(), expected);
}

TEST(DecisionCardTest, OptionsAndFieldShareOneTextWhenOtherAnswersAreAllowed) {
    Card card(asking(QList<TerminalQuestion>{question(q1, options({"Yes", "No"}), true)}));
    auto* yes = card.find<OptionRow>(QStringLiteral("decision.option.q1.0"));
    auto* field = card.find<QLineEdit>(QStringLiteral("decision.answer.q1"));
    ASSERT_TRUE(yes != nullptr && field != nullptr);
    EXPECT_FALSE(yes->isMarked());
    card.type(q1, QStringLiteral("yes"));
    EXPECT_FALSE(yes->isMarked()) << "case matters";
    card.type(q1, QStringLiteral("Yes"));
    EXPECT_TRUE(yes->isMarked());
    EXPECT_EQ(yes->property("checked").toBool(), true);
    card.pick(q1, 1);
    EXPECT_EQ(field->text(), QStringLiteral("No"));
    EXPECT_FALSE(yes->isMarked());
    EXPECT_TRUE(card.find<OptionRow>(QStringLiteral("decision.option.q1.1"))->isMarked());
}

TEST(DecisionCardTest, AScreenReadersToggleOnAnOptionPicksIt) {
    // A checkable row offers assistive tools a toggle, which flips it without a click.
    Card card(asking(QList<TerminalQuestion>{question(q1, options({"Yes", "No"}))}));
    const auto toggle = [&card](int index) {
        auto* row = card.find<OptionRow>(QStringLiteral("decision.option.q1.%1").arg(index));
        QAccessible::queryAccessibleInterface(row)->actionInterface()->doAction(
            QAccessibleActionInterface::toggleAction());
    };
    const QList<std::pair<int, const char*>> steps = {{1, "No"}, {1, "No"}, {0, "Yes"}};
    for (const auto& [index, picked] : steps) {
        toggle(index);
        for (int row = 0; row < 2; ++row) {
            auto* option = card.find<OptionRow>(QStringLiteral("decision.option.q1.%1").arg(row));
            EXPECT_EQ(option->isMarked(), row == index) << picked << " " << row;
            EXPECT_EQ(option->isChecked(), row == index) << picked << " " << row;
        }
    }
    QTest::mouseClick(card.send(), Qt::LeftButton);
    ASSERT_EQ(card.answers.size(), 1);
    EXPECT_EQ(card.answers.first().answers, (QMap<QString, QStringList>{{q1, {QStringLiteral("Yes")}}}));
}

TEST(DecisionCardTest, WaitingAndErrorLinesFollowTheCallerAndKeepWhatWasEntered) {
    Card card(asking(QList<TerminalQuestion>{question(q1, std::nullopt)}), true,
              QStringLiteral("The Mac did not answer."));
    card.view->show();
    auto* waiting = card.find<SymbolLabel>(QStringLiteral("decision.waiting"));
    auto* error = card.find<SymbolLabel>(QStringLiteral("decision.error"));
    EXPECT_TRUE(waiting->isVisible());
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(waiting->text(), QStringLiteral("Sent. Waiting for the Mac…"));
    EXPECT_EQ(error->text(), QStringLiteral("The Mac did not answer."));
    EXPECT_LT(waiting->y(), error->y());
    card.type(q1, QStringLiteral("typed while sending"));
    EXPECT_FALSE(card.send()->isEnabled()) << "only the send button and choices wait";
    card.view->setAnswering(false);
    EXPECT_FALSE(waiting->isVisible());
    EXPECT_TRUE(error->isVisible());
    EXPECT_TRUE(card.send()->isEnabled());
    card.view->setDecision([] {
        TerminalDecision refreshed = asking(QList<TerminalQuestion>{question(q1, std::nullopt)});
        refreshed.title = QStringLiteral("Claude still asks");
        return refreshed;
    }());
    EXPECT_EQ(card.find<QLineEdit>(QStringLiteral("decision.answer.q1"))->text(),
              QStringLiteral("typed while sending"));
    card.view->setError(std::nullopt);
    EXPECT_FALSE(error->isVisible());
}

TEST(DecisionCardTest, AChangedDecisionIsShownAndAnsweredAsTheNewOne) {
    TerminalDecision first = approval({Choice{QStringLiteral("allow"), QStringLiteral("Allow")}});
    first.message = QStringLiteral("The tests take a minute.");
    Card card(first);
    card.view->show();

    TerminalDecision changed = approval({Choice{QStringLiteral("deny"), QStringLiteral("Deny")},
                                         Choice{QStringLiteral("later"), QStringLiteral("Ask again later")}});
    changed.title = QStringLiteral("Delete the build folder");
    changed.message = QStringLiteral("Nothing there can be recovered.");
    card.view->setDecision(changed);
    // A widget laid into a shown card is shown by the event loop.
    QApplication::processEvents();

    auto* title = card.find<QLabel>(QStringLiteral("decision.title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), changed.title);
    EXPECT_TRUE(title->isVisible());
    auto* message = card.find<QLabel>(QStringLiteral("decision.message"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), *changed.message);
    EXPECT_EQ(card.find<QAbstractButton>(QStringLiteral("decision.choice.allow")), nullptr);
    auto* deny = card.find<QAbstractButton>(QStringLiteral("decision.choice.deny"));
    ASSERT_NE(deny, nullptr);
    EXPECT_TRUE(deny->isVisible());
    EXPECT_NE(card.find<QAbstractButton>(QStringLiteral("decision.choice.later")), nullptr);
    QTest::mouseClick(deny, Qt::LeftButton);
    ASSERT_EQ(card.answers.size(), 1);
    EXPECT_EQ(card.answers.first().choice, QStringLiteral("deny"));
    EXPECT_EQ(card.view->decision(), changed);
}

TEST(DecisionCardTest, ShowsOutsideTextAsPlainTextAndCommandsInFull) {
    TerminalDecision decision = approval({});
    decision.title = QStringLiteral("<b>Delete</b> <img src=\"file:///etc/passwd\">");
    decision.message = QString();
    decision.command = QStringLiteral("echo safe\r\u202Erm -rf ~\u202C\tdone\u200B");
    decision.cwd = QStringLiteral("/Users/ada");
    Card card(decision);
    EXPECT_EQ(card.find<QLabel>(QStringLiteral("decision.title"))->textFormat(), Qt::PlainText);
    EXPECT_EQ(card.find<QLabel>(QStringLiteral("decision.title"))->text(), decision.title);
    EXPECT_EQ(card.find<QLabel>(QStringLiteral("decision.message")), nullptr);
    EXPECT_EQ(card.find<QLabel>(QStringLiteral("decision.folder"))->text(), QStringLiteral("~"));
    EXPECT_EQ(card.find<CommandView>(QStringLiteral("decision.command"))->shownText(),
              QStringLiteral("echo safe\u240D<U+202E>rm -rf ~<U+202C>\tdone<U+200B>"));
    EXPECT_TRUE(
        card.find<QWidget>(QStringLiteral("decision.choices"))->findChildren<QAbstractButton*>().isEmpty());

    decision.command = QString();
    decision.cwd = QStringLiteral("/opt/work");
    Card empty(decision);
    EXPECT_NE(empty.find<CommandView>(QStringLiteral("decision.command")), nullptr);
    EXPECT_EQ(empty.find<QLabel>(QStringLiteral("decision.folder"))->text(), QStringLiteral("/opt/work"));
}

TEST(DecisionCardTest, SecretAnswersAreMaskedAndClearedWhenTheCardGoesAway) {
    auto card =
        std::make_unique<Card>(asking(QList<TerminalQuestion>{question(q1, std::nullopt, false, true)}));
    auto* field = card->find<AnswerField>(QStringLiteral("decision.answer.q1"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    card->type(q1, QStringLiteral("hunter2"));
    QString last = field->text();
    QObject::connect(field, &QLineEdit::textChanged, [&last](const QString& text) { last = text; });
    EXPECT_EQ(last, QStringLiteral("hunter2"));
    QTest::mouseClick(card->send(), Qt::LeftButton);
    EXPECT_EQ(card->answers.first().answers->value(q1), QStringList{QStringLiteral("hunter2")});
    card->view.reset();
    EXPECT_TRUE(last.isEmpty());
}

TEST(DecisionCardTest, EveryControlIsNamedAndReachedByTab) {
    TerminalDecision decision = asking(QList<TerminalQuestion>{question(q1, options({"Yes", "No"}), true),
                                                               question(q2, std::nullopt, false, true)});
    decision.command = QStringLiteral("ls");
    Card card(decision);
    card.type(q1, QStringLiteral("Yes"));
    card.type(q2, QStringLiteral("secret"));
    EXPECT_EQ(AccessibilityWalk::keyboardProblems(card.view.get()), "");
    EXPECT_EQ(AccessibilityWalk::tabbable(card.view.get()).size(), 6)
        << "command, two options, two fields, send";
}

} // namespace
} // namespace tolm
