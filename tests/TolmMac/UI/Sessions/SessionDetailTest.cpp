#include "TolmMac/UI/Sessions/SessionDetail.h"

#include "AccessibilityWalk.h"
#include "SessionsTestData.h"
#include "TolmMac/UI/Components/ElidedLabel.h"
#include "TolmMac/UI/Components/StatePill.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Sessions/DecisionCard.h"
#include "TolmMac/UI/Sessions/DecisionCardList.h"
#include "TolmMac/UI/Sessions/MessageRow.h"
#include "TolmMac/UI/Sessions/SendButton.h"
#include "TolmMac/UI/Sessions/TranscriptView.h"
#include "testsupport/UI/Sessions/FakeSessionsModels.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace tolm {
namespace {

using namespace SessionsTestData;
using Form = SessionDetailLogic::Form;

struct PlaceholderRow {
    const char* name;
    bool decision;
    bool busy;
    bool bound;
    bool ready;
    AssistantConnection connection;
    bool stopping;
    const char* placeholder;
    bool fieldEnabled;
    friend void PrintTo(const PlaceholderRow& row, std::ostream* out) { *out << row.name; }
};

class PlaceholderTest : public ::testing::TestWithParam<PlaceholderRow> {};

TEST_P(PlaceholderTest, FirstRuleThatAppliesAndFieldFollowsCanSend) {
    const PlaceholderRow& row = GetParam();
    AssistantConversationState state = liveState(session(QStringLiteral("s1")));
    if (row.decision) {
        state.decisions.append(approval(QStringLiteral("d1")));
    }
    state.busy = row.busy;
    state.terminal.bound = row.bound;
    state.terminal.ready = row.ready;
    state.connection = row.connection;
    state.stopping = row.stopping;
    EXPECT_EQ(SessionDetailLogic::placeholder(state, AssistantProvider::codex).toStdString(),
              row.placeholder);
    EXPECT_EQ(state.canSend(), row.fieldEnabled);
    EXPECT_EQ(SessionDetailLogic::canSubmit(state, QStringLiteral("go")), row.fieldEnabled);
    EXPECT_FALSE(SessionDetailLogic::canSubmit(state, QStringLiteral(" \n\t ")));
}

constexpr auto connected = AssistantConnection::connected;

INSTANTIATE_TEST_SUITE_P(
    Rules, PlaceholderTest,
    ::testing::Values(PlaceholderRow{"decisionFirst", true, true, false, false, connected, false,
                                     "Answer the request above first", false},
                      PlaceholderRow{"busyUnbound", false, true, false, true, connected, false,
                                     "Wait for the current task to finish", false},
                      PlaceholderRow{"busyBoundCanSend", false, true, true, true, connected, false,
                                     "Send a follow-up to Codex", true},
                      PlaceholderRow{"notReady", false, false, true, false, connected, false,
                                     "This session is not ready", false},
                      PlaceholderRow{"ready", false, false, false, true, connected, false,
                                     "Send a follow-up to Codex", true},
                      PlaceholderRow{"offlineButReady", false, false, true, true,
                                     AssistantConnection::offline, false, "Send a follow-up to Codex", false},
                      PlaceholderRow{"stopping", false, false, true, true, connected, true,
                                     "Send a follow-up to Codex", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SessionDetailLogicTest, SubtitleWaitingErrorAndActivityTexts) {
    MacSession withoutModel = session(QStringLiteral("s1"), {}, QStringLiteral("/Users/ada/tolm"));
    EXPECT_EQ(SessionDetailLogic::subtitle(withoutModel, QStringLiteral("/Users/ada")),
              QStringLiteral("Claude · ~/tolm"));
    MacSession withModel = withoutModel;
    withModel.model = QStringLiteral("opus");
    withModel.cwd = QString();
    EXPECT_EQ(SessionDetailLogic::subtitle(withModel, QStringLiteral("/Users/ada")),
              QStringLiteral("Claude ·  · opus"));
    EXPECT_EQ(SessionDetailLogic::waitingText(AssistantConnection::connected),
              QStringLiteral("Opening this session…"));
    for (AssistantConnection other : {AssistantConnection::closed, AssistantConnection::connecting,
                                      AssistantConnection::reconnecting, AssistantConnection::offline}) {
        EXPECT_EQ(SessionDetailLogic::waitingText(other), QStringLiteral("Connecting to your assistants…"));
    }
    AssistantConversationState state;
    state.stopError = QStringLiteral("Stop was not confirmed. Check your Mac.");
    EXPECT_EQ(SessionDetailLogic::errorText(state), state.stopError);
    state.error = QStringLiteral("The assistant stopped.");
    EXPECT_EQ(SessionDetailLogic::errorText(state), state.error);
    EXPECT_EQ(SessionDetailLogic::activityText(std::nullopt), QStringLiteral("Working…"));
    EXPECT_EQ(SessionDetailLogic::activityText(QStringLiteral("Bash %1")),
              QStringLiteral("Running Bash %1…"));
}

class SessionDetailTest : public ::testing::Test {
protected:
    void SetUp() override {
        fakes.sessions.setThisDeviceId(QStringLiteral("mac1"));
        open = session(QStringLiteral("s1"), QStringLiteral("Fix the build"));
        other = session(QStringLiteral("s2"), QStringLiteral("Write docs"), QStringLiteral("/Users/ada/docs"),
                        AssistantProvider::codex);
        detail = std::make_unique<SessionDetail>(fakes.models(), open);
        detail->resize(900, 700);
    }
    template <typename Widget = QWidget> Widget* find(const QString& name) const {
        return detail->findChild<Widget*>(name);
    }
    QPlainTextEdit* field() const { return find<QPlainTextEdit>(QStringLiteral("followUp.field")); }
    SendButton* sendButton() const { return find<SendButton>(QStringLiteral("followUp.send")); }
    void type(const QString& text) const {
        field()->setFocus();
        field()->selectAll();
        field()->insertPlainText(text);
    }

    FakeSessionsModels fakes;
    MacSession open;
    MacSession other;
    std::unique_ptr<SessionDetail> detail;
};

TEST_F(SessionDetailTest, FormsFollowLiveStateAndPendingDecisionsOfThisSessionOnly) {
    detail->show();
    EXPECT_EQ(detail->form(), Form::waiting);
    EXPECT_EQ(find<QLabel>(QStringLiteral("sessionDetail.waitingText"))->text(),
              QStringLiteral("Connecting to your assistants…"));
    AssistantConversationState elsewhere = liveState(other);
    fakes.conversation.setState(elsewhere);
    EXPECT_EQ(detail->form(), Form::waiting);
    EXPECT_EQ(find<QLabel>(QStringLiteral("sessionDetail.waitingText"))->text(),
              QStringLiteral("Opening this session…"));
    QTest::mouseClick(find<QAbstractButton>(QStringLiteral("sessionDetail.tryAgain")), Qt::LeftButton);
    ASSERT_EQ(fakes.commands.opened.size(), 1);
    EXPECT_EQ(fakes.commands.opened.first(), open);

    fakes.decisions.setPendingDecisions(
        {pending(other, QStringLiteral("x")), pending(open, QStringLiteral("d1"))});
    EXPECT_EQ(detail->form(), Form::pending);
    auto* cards = find<DecisionCardList>(QStringLiteral("sessionDetail.pendingCards"));
    ASSERT_EQ(cards->cards().size(), 1);
    DecisionCard* card = cards->cards().first();
    EXPECT_EQ(card->decision().id, QStringLiteral("d1"));
    const QString id = pending(open, QStringLiteral("d1")).id();
    fakes.decisions.setInbox({id}, {{id, QStringLiteral("Could not reach Tolm.")}});
    EXPECT_TRUE(card->answering());
    EXPECT_EQ(card->error(), QStringLiteral("Could not reach Tolm."));
    fakes.decisions.setInbox({}, {});
    QTest::mouseClick(card->findChild<QAbstractButton*>(QStringLiteral("decision.choice.allow")),
                      Qt::LeftButton);
    ASSERT_EQ(fakes.commands.pendingAnswers.size(), 1);
    EXPECT_EQ(fakes.commands.pendingAnswers.first().first, pending(open, QStringLiteral("d1")));
    EXPECT_EQ(fakes.commands.pendingAnswers.first().second.choice, QStringLiteral("allow"));
    EXPECT_FALSE(field()->isVisible());

    fakes.conversation.setState(liveState(open));
    EXPECT_EQ(detail->form(), Form::live);
    EXPECT_TRUE(field()->isVisible());
}

TEST_F(SessionDetailTest, AReviewedSessionOpensOnceItsLastDecisionIsAnswered) {
    detail->show();
    fakes.conversation.setState(liveState(other));
    fakes.decisions.setPendingDecisions(
        {pending(open, QStringLiteral("d1")), pending(open, QStringLiteral("d2"))});
    ASSERT_EQ(detail->form(), Form::pending);
    fakes.decisions.setPendingDecisions({pending(open, QStringLiteral("d2"))});
    EXPECT_TRUE(fakes.commands.opened.isEmpty()) << "a decision is still waiting";

    fakes.decisions.setPendingDecisions({});
    EXPECT_EQ(detail->form(), Form::waiting);
    ASSERT_EQ(fakes.commands.opened.size(), 1);
    EXPECT_EQ(fakes.commands.opened.first(), open);
    fakes.conversation.setState(liveState(other));
    EXPECT_EQ(fakes.commands.opened.size(), 1) << "opened once";

    fakes.conversation.setState(AssistantConversationState());
    fakes.decisions.setPendingDecisions({pending(other, QStringLiteral("d3"))});
    detail->setSession(other);
    ASSERT_EQ(detail->form(), Form::pending);
    detail->setSession(open);
    EXPECT_EQ(detail->form(), Form::waiting);
    EXPECT_EQ(fakes.commands.opened.size(), 1) << "showing another session opens nothing by itself";
}

TEST_F(SessionDetailTest, LiveShowsConversationCardsAndTheServicesOtherDecisions) {
    AssistantConversationState state = liveState(open);
    state.decisions = {approval(QStringLiteral("d1"))};
    state.answeringDecisions = {QStringLiteral("d1")};
    fakes.conversation.setState(state);
    fakes.decisions.setPendingDecisions(
        {pending(open, QStringLiteral("d1")), pending(open, QStringLiteral("d2"))});
    auto* cards = find<DecisionCardList>(QStringLiteral("sessionDetail.liveCards"));
    ASSERT_EQ(cards->cards().size(), 2);
    EXPECT_EQ(cards->cards().at(0)->decision().id, QStringLiteral("d1"));
    EXPECT_TRUE(cards->cards().at(0)->answering());
    EXPECT_EQ(cards->cards().at(1)->decision().id, QStringLiteral("d2"));
    EXPECT_FALSE(field()->isEnabled());
    EXPECT_EQ(field()->placeholderText(), QStringLiteral("Answer the request above first"));
    state.answeringDecisions.clear();
    fakes.conversation.setState(state);
    QTest::mouseClick(
        cards->cards().at(0)->findChild<QAbstractButton*>(QStringLiteral("decision.choice.deny")),
        Qt::LeftButton);
    QTest::mouseClick(
        cards->cards().at(1)->findChild<QAbstractButton*>(QStringLiteral("decision.choice.allow")),
        Qt::LeftButton);
    ASSERT_EQ(fakes.commands.liveAnswers.size(), 1);
    EXPECT_EQ(fakes.commands.liveAnswers.first().first.id, QStringLiteral("d1"));
    ASSERT_EQ(fakes.commands.pendingAnswers.size(), 1);
    EXPECT_EQ(fakes.commands.pendingAnswers.first().first.decision.id, QStringLiteral("d2"));
}

TEST_F(SessionDetailTest, HeaderPillStopAndSubtitle) {
    auto* pill = find<StatePill>(QStringLiteral("sessionDetail.state"));
    auto* stop = find<QAbstractButton>(QStringLiteral("sessionDetail.stop"));
    detail->show();
    EXPECT_EQ(find<ElidedLabel>(QStringLiteral("sessionDetail.subtitle"))->text(),
              QStringLiteral("Claude · ~/tolm"));
    EXPECT_EQ(pill->state(), MacSessionState::ready);
    EXPECT_FALSE(stop->isVisible());
    AssistantConversationState state = liveState(open);
    state.busy = true;
    fakes.conversation.setState(state);
    EXPECT_EQ(pill->state(), MacSessionState::busy);
    ASSERT_TRUE(stop->isVisible());
    EXPECT_EQ(stop->text(), QStringLiteral("Stop"));
    QTest::mouseClick(stop, Qt::LeftButton);
    EXPECT_EQ(fakes.commands.stops, 1);
    state.stopping = true;
    fakes.conversation.setState(state);
    EXPECT_EQ(stop->text(), QStringLiteral("Stopping…"));
    EXPECT_FALSE(stop->isEnabled());
    state.stopping = false;
    state.stopError = QStringLiteral("Stop was not confirmed. Check your Mac.");
    fakes.conversation.setState(state);
    EXPECT_TRUE(stop->isEnabled());
    EXPECT_EQ(stop->text(), QStringLiteral("Stop"));
    EXPECT_TRUE(find<QWidget>(QStringLiteral("transcript.error"))->isVisible());
    state.busy = false;
    fakes.conversation.setState(state);
    EXPECT_FALSE(stop->isVisible());
    fakes.conversation.setState(liveState(other));
    EXPECT_EQ(pill->state(), MacSessionState::ready);
}

TEST_F(SessionDetailTest, SendClearsTheDraftOnlyWhenSentAndDraftsBelongToTheirSession) {
    fakes.conversation.setState(liveState(open));
    detail->show();
    EXPECT_FALSE(sendButton()->isEnabled());
    type(QStringLiteral("  \n "));
    EXPECT_FALSE(sendButton()->isEnabled());
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_EQ(fakes.commands.sent, QStringList{QStringLiteral("  \n ")}) << "the model refuses blank drafts";
    type(QStringLiteral("run the tests"));
    EXPECT_TRUE(sendButton()->isEnabled());
    fakes.commands.sendResult = false;
    QTest::mouseClick(sendButton(), Qt::LeftButton);
    EXPECT_EQ(detail->draft(), QStringLiteral("run the tests"));

    detail->setSession(other);
    EXPECT_EQ(detail->draft(), QString()) << "a draft is never carried to another session";
    detail->setSession(open);
    EXPECT_EQ(detail->draft(), QStringLiteral("run the tests"));
    fakes.commands.sendResult = true;
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_EQ(fakes.commands.sent.constLast(), QStringLiteral("run the tests"));
    EXPECT_EQ(detail->draft(), QString());
    QTest::keyClick(field(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(detail->draft(), QStringLiteral("\n"));
}

TEST_F(SessionDetailTest, TranscriptScrollsOnlyWhenTheLastTextChanges) {
    AssistantConversationState state = liveState(open);
    state.messages = {message(QStringLiteral("u1"), AssistantMessage::Role::user, QStringLiteral("hi"))};
    state.messages.first().delivery = AssistantMessage::Delivery::sending;
    detail->show();
    fakes.conversation.setState(state);
    TranscriptView* transcript = detail->transcript();
    ASSERT_EQ(transcript->rows().size(), 1);
    EXPECT_EQ(transcript->rows().first()->deliveryMark()->text(), QStringLiteral("Sending…"));
    const int onScreen = transcript->scrollCount();
    EXPECT_EQ(onScreen, 1) << "one jump when the transcript came on screen";
    state.busy = true;
    state.tool = QStringLiteral("Bash");
    fakes.conversation.setState(state);
    EXPECT_EQ(transcript->scrollCount(), onScreen);
    EXPECT_EQ(find<QLabel>(QStringLiteral("transcript.activityText"))->text(),
              QStringLiteral("Running Bash…"));
    state.messages.append(
        message(QStringLiteral("a1"), AssistantMessage::Role::assistant, QStringLiteral("Sure")));
    fakes.conversation.setState(state);
    EXPECT_EQ(transcript->scrollCount(), onScreen + 1);
    EXPECT_EQ(transcript->lastScrollTarget(), transcript->activityRow());
    EXPECT_TRUE(transcript->rows().constLast()->isVisible()) << "a message that arrives while shown is shown";
    MessageRow* first = transcript->rows().first();
    state.messages.last().text += QStringLiteral(", running them now.");
    state.busy = false;
    fakes.conversation.setState(state);
    EXPECT_EQ(transcript->scrollCount(), onScreen + 2);
    EXPECT_EQ(transcript->lastScrollTarget(), transcript->rows().constLast());
    EXPECT_EQ(transcript->rows().first(), first) << "unchanged rows are kept";
    state.messages.first().delivery = AssistantMessage::Delivery::failed;
    fakes.conversation.setState(state);
    EXPECT_EQ(first->deliveryMark()->text(), QStringLiteral("Not sent"));
    EXPECT_EQ(transcript->scrollCount(), onScreen + 2);
    state.messages.clear();
    fakes.conversation.setState(state);
    EXPECT_TRUE(transcript->rows().isEmpty());
    EXPECT_TRUE(find<QWidget>(QStringLiteral("transcript.empty"))->isVisible());
}

TEST_F(SessionDetailTest, FolderButtonOnlyForExistingFoldersOfThisMac) {
    QTemporaryDir home;
    const QString folder = home.path() + QStringLiteral("/project");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(home.path() + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    auto* button = find<QAbstractButton>(QStringLiteral("sessionDetail.folder"));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Show the project in Finder"));
    const struct {
        QString cwd;
        QString device;
        bool enabled;
    } rows[] = {
        {folder + QStringLiteral("/"), QStringLiteral("mac1"), true},
        {folder, QStringLiteral("mac2"), false},
        {file.fileName(), QStringLiteral("mac1"), false},
        {home.path() + QStringLiteral("/missing"), QStringLiteral("mac1"), false},
        {QStringLiteral("relative/path"), QStringLiteral("mac1"), false},
    };
    for (const auto& row : rows) {
        MacSession target = session(QStringLiteral("s1"), {}, row.cwd, AssistantProvider::claude,
                                    MacSessionState::ready, row.device);
        detail->setSession(target);
        EXPECT_EQ(button->isEnabled(), row.enabled) << row.cwd.toStdString();
        button->click();
    }
    EXPECT_EQ(fakes.folders.shown, QStringList{folder});
}

TEST_F(SessionDetailTest, EveryLiveControlIsNamedAndReachedByTab) {
    AssistantConversationState state = liveState(open);
    state.busy = true;
    state.decisions = {approval(QStringLiteral("d1"))};
    state.messages = {
        message(QStringLiteral("u1"), AssistantMessage::Role::user, QStringLiteral("hi")),
        message(QStringLiteral("a1"), AssistantMessage::Role::assistant, QStringLiteral("**Hello**"))};
    fakes.conversation.setState(state);
    detail->show();
    EXPECT_EQ(AccessibilityWalk::keyboardProblems(detail.get()), "");
}

} // namespace
} // namespace tolm
