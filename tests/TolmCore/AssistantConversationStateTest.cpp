/*
 * Replays short lists of steps against a default conversation state and checks what is left, so
 * each row pins one rule for merging server events with lines the user has just sent. A step is
 * either a server event, a locally sent prompt or a direct write to the state; they run in order
 * on one object, and the row's check sees only the final result. Two smaller groups follow: one
 * varies a single condition on a ready, idle state to see when sending is allowed, the other
 * covers equality and the in-place growth of a streamed line.
 */
#include "TolmCore/AssistantConversationState.h"

#include <QTimeZone>

#include <functional>
#include <gtest/gtest.h>
#include <variant>
#include <vector>

namespace {

using tolm::AssistantConnection;
using tolm::AssistantMessage;
using tolm::AssistantProvider;
using tolm::AssistantTerminal;
using State = tolm::AssistantConversationState;
using Event = tolm::AssistantServerEvent;
using Delivery = AssistantMessage::Delivery;
using Role = AssistantMessage::Role;

QDateTime at(qint64 seconds) {
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000, QTimeZone::utc());
}

// One visible character made of two UTF-16 units, a letter and a combining accent. Repeating it
// shows whether a text limit counts characters or QString units: 32'768 of these occupy 65'536
// units.
const QString accented = QString::fromUtf8("e\xCC\x81");

// Builds a line as the service would list it: the delivery field is empty, unlike an own line that
// is still sending or has failed. The request id is what a state event uses to match such a line
// with an own one.
AssistantMessage served(QString id, std::optional<QString> requestId, Role role = Role::assistant,
                        QString text = "t") {
    return AssistantMessage{std::move(id), std::move(requestId), role, std::move(text), at(1), std::nullopt};
}

tolm::TerminalDecision decision(QString id) {
    tolm::TerminalDecision result;
    result.id = std::move(id);
    result.kind = tolm::TerminalDecision::Kind::command;
    result.title = "Run?";
    result.choices = QList<tolm::TerminalDecision::Choice>{};
    return result;
}

// Ready but not bound. This is the default terminal of payload(), so a busy state built from it
// refuses sending, while an idle one allows it.
const AssistantTerminal readyTerminal{false, true, "d", "s", "T", "/w", "ready"};
// Differs from readyTerminal in every field, so a test can tell replacing the terminal from
// merging it field by field.
const AssistantTerminal boundOnly{true,         false,        std::nullopt, std::nullopt,
                                  std::nullopt, std::nullopt, std::nullopt};

// Builds a full state event. The active request id follows the busy flag: "r0" when busy, none
// otherwise. Passing std::nullopt as the terminal stands for a state event that says nothing about
// it.
Event::StatePayload payload(QString key, QList<AssistantMessage> messages = {}, bool busy = false,
                            QList<tolm::TerminalDecision> decisions = {},
                            std::optional<AssistantTerminal> terminal = readyTerminal) {
    return Event::StatePayload{std::move(key),
                               busy,
                               std::move(messages),
                               busy ? std::optional<QString>("r0") : std::nullopt,
                               AssistantProvider::claude,
                               std::move(terminal),
                               std::move(decisions)};
}

// A prompt sent from this client. It carries its own time instead of taking the replay clock, so a
// test can tell the local send time from the time of a later event.
struct Optimistic {
    QString requestId;
    QString text;
    QDateTime now;
};
using Write = std::function<void(State&)>;
using Step = std::variant<Event, Optimistic, Write>;

// One table row. The name doubles as the test's name, so it must be unique and made only of
// letters, digits or underscores, as GoogleTest requires for parameter names.
struct Replay {
    const char* name;
    std::vector<Step> steps;
    std::function<void(const State&)> check;
    // GoogleTest finds this by argument-dependent lookup and prints the row's name in its output;
    // without it the row would be shown as raw bytes.
    friend void PrintTo(const Replay& row, std::ostream* out) { *out << row.name; }
};

// Runs the steps on a fresh state. The clock starts at 100 and moves only when an event is
// applied, so the first event has receive time 100 and the second 101, however many prompts or
// writes lie between them. Times inside the test events stay well below 100, which makes it
// visible which of the two a line took.
State replayed(const std::vector<Step>& steps) {
    State state;
    qint64 clock = 100;
    for (const Step& step : steps) {
        if (const auto* event = std::get_if<Event>(&step)) {
            state.apply(*event, at(clock++));
        } else if (const auto* optimistic = std::get_if<Optimistic>(&step)) {
            state.addOptimistic(optimistic->requestId, optimistic->text, optimistic->now);
        } else {
            std::get<Write>(step)(state);
        }
    }
    return state;
}

class ConversationReplays : public ::testing::TestWithParam<Replay> {};

TEST_P(ConversationReplays, EndInTheExpectedState) {
    GetParam().check(replayed(GetParam().steps));
}

QStringList ids(const State& state) {
    QStringList result;
    for (const AssistantMessage& line : state.messages) {
        result.append(line.id);
    }
    return result;
}

// Seeds "a" as both being answered and failed, "b" only as being answered and "c" only as failed.
// A later state event that lists just some of these ids then shows which marks survive in each
// collection.
const Write marks = [](State& state) {
    state.answeringDecisions = {"a", "b"};
    state.decisionErrors = {{"a", "failed a"}, {"c", "failed c"}};
    state.stopping = true;
};

INSTANTIATE_TEST_SUITE_P(
    Table, ConversationReplays,
    ::testing::Values(
        Replay{"firstStateConnectsAndTakesEverything",
               {Write([](State& s) { s.connection = AssistantConnection::reconnecting; }),
                Event(payload("k", {served("m1", "r1")}, true, {decision("a")}))},
               [](const State& s) {
                   // The first step set the connection to reconnecting, so this value can only
                   // come from applying the state event.
                   EXPECT_EQ(s.connection, AssistantConnection::connected);
                   EXPECT_EQ(s.sessionKey, "k");
                   EXPECT_EQ(s.selectedProvider, AssistantProvider::claude);
                   EXPECT_TRUE(s.busy);
                   EXPECT_EQ(s.activeRequestId, "r0");
                   EXPECT_EQ(s.terminal, readyTerminal);
                   EXPECT_EQ(s.decisions.size(), 1);
                   EXPECT_EQ(ids(s), QStringList{"m1"});
               }},
        Replay{"newSessionDropsMarksAndOwnLinesEvenWhenBusy",
               {Event(payload("k1")), Optimistic{"r1", "hi", at(5)}, marks,
                Event(payload("k2", {}, true, {decision("a"), decision("b")}))},
               [](const State& s) {
                   // Both "a" and "b" are listed again and the new state is busy, so within one
                   // session these marks and the stopping flag would survive. The changed session
                   // key alone clears them, and also removes the unsent line of "r1".
                   EXPECT_TRUE(s.answeringDecisions.isEmpty());
                   EXPECT_TRUE(s.decisionErrors.isEmpty());
                   EXPECT_FALSE(s.stopping);
                   EXPECT_TRUE(s.messages.isEmpty());
               }},
        Replay{"sameSessionKeepsListedMarks",
               {Event(payload("k")), marks, Event(payload("k", {}, true, {decision("a")}))},
               [](const State& s) {
                   // "b" and "c" are gone because the new state no longer lists them as open
                   // decisions; "a" is listed and keeps both its mark and its error text.
                   EXPECT_EQ(s.answeringDecisions, QSet<QString>{"a"});
                   EXPECT_EQ(s.decisionErrors, (QMap<QString, QString>{{"a", "failed a"}}));
                   EXPECT_TRUE(s.stopping) << "same session still busy";
               }},
        Replay{"sameSessionNotBusyEndsStopping",
               {Event(payload("k")), marks, Event(payload("k"))},
               [](const State& s) { EXPECT_FALSE(s.stopping); }},
        Replay{"ownLinesStayUntilServed",
               {Event(payload("k")), Optimistic{"r1", "one", at(5)}, Optimistic{"r2", "two", at(6)},
                Event(Event::Error{"r2", "x", "Failed."}), Event(payload("k", {served("m1", "r0")}))},
               [](const State& s) {
                   // Neither own request id appears among the served lines, so both own lines are
                   // kept and placed after them in their old order. Their delivery values come
                   // through the merge unchanged, including the failure set by the error for "r2".
                   EXPECT_EQ(ids(s), (QStringList{"m1", "r1:user", "r2:user"}));
                   EXPECT_EQ(s.messages.at(1).delivery, Delivery::sending);
                   EXPECT_EQ(s.messages.at(2).delivery, Delivery::failed);
                   EXPECT_EQ(s.error, "Failed.") << "a state event keeps the error";
               }},
        Replay{"ownLineDroppedOnceServedInEitherRole",
               {Event(payload("k")), Optimistic{"r1", "one", at(5)}, Optimistic{"r2", "two", at(6)},
                Event(payload("k", {served("m1", "r1", Role::assistant), served("m2", std::nullopt)}))},
               [](const State& s) {
                   // The match is by request id alone: an assistant line for "r1" is enough to
                   // retire the user's own "r1" line. The served line without a request id matches
                   // nothing here, so "r2" stays.
                   EXPECT_EQ(ids(s), (QStringList{"m1", "m2", "r2:user"}));
               }},
        Replay{"ownLineWithoutRequestIdComparesAsEmpty",
               {Event(payload("k")), Write([](State& s) {
                    // Appended directly because addOptimistic takes a request id, and this case
                    // needs a sending line without one. A served line with a present but empty id
                    // counts as its match, so the local line disappears.
                    s.messages.append(
                        AssistantMessage{"local", std::nullopt, Role::user, "x", at(2), Delivery::sending});
                }),
                Event(payload("k", {served("m1", QString())}))},
               [](const State& s) { EXPECT_EQ(ids(s), QStringList{"m1"}); }},
        Replay{"confirmedLinesAreReplacedByTheService",
               {Event(payload("k")), Event(Event::Accepted{"r1", "hi", at(3)}),
                Event(payload("k", {served("m1", "r9")}))},
               [](const State& s) { EXPECT_EQ(ids(s), QStringList{"m1"}); }},
        Replay{"duplicateIdsKeepTheFirst",
               {Event(payload("k", {served("m1", "r1", Role::user, "first"), served("m2", "r1"),
                                    served("m1", "r1", Role::assistant, "second")}))},
               [](const State& s) {
                   // Uniqueness is by line id, not by request id: "m2" shares "r1" with "m1" and
                   // is kept, while the second "m1" is dropped whatever its role and text.
                   EXPECT_EQ(ids(s), (QStringList{"m1", "m2"}));
                   EXPECT_EQ(s.messages.first().text, "first");
               }},
        Replay{"mergedListKeepsTheLastTwoHundred",
               {Event(payload("k")), Write([](State& s) {
                    // Sixty own lines plus the 190 served below give 250, so the limit of 200 has
                    // to remove 50.
                    for (int index = 0; index < 60; ++index) {
                        s.addOptimistic(QString("own%1").arg(index), "x", at(2));
                    }
                }),
                Event(payload("k",
                              [] {
                                  QList<AssistantMessage> lines;
                                  for (int index = 0; index < 190; ++index) {
                                      lines.append(served(QString("m%1").arg(index), "r0"));
                                  }
                                  return lines;
                              }()))},
               [](const State& s) {
                   ASSERT_EQ(s.messages.size(), 200);
                   // Trimming happens after the merge and takes from the front: m0 to m49 go, so
                   // m189 lands at index 189 - 50 = 139 and the 60 own lines fill 140 to 199.
                   // Trimming the served lines before adding the own ones would leave more than
                   // 200.
                   EXPECT_EQ(s.messages.first().id, "m50");
                   EXPECT_EQ(s.messages.at(139).id, "m189");
                   EXPECT_EQ(s.messages.last().id, "own59:user");
               }},
        Replay{"stateWithoutTerminalKeepsIt",
               {Event(payload("k")), Event(payload("k", {}, false, {}, std::nullopt))},
               [](const State& s) { EXPECT_EQ(s.terminal, readyTerminal); }},
        Replay{"stateWithTerminalReplacesIt",
               {Event(payload("k")), Event(payload("k", {}, false, {}, boundOnly))},
               [](const State& s) { EXPECT_EQ(s.terminal, (boundOnly)); }},
        Replay{"stateClearsToolAndActiveRequest",
               {Event(Event::Delta{"r1", "x"}), Event(Event::Tool{"r1", "Bash", true}), Event(payload("k"))},
               [](const State& s) {
                   EXPECT_EQ(s.tool, std::nullopt);
                   // The delta had made "r1" active; an idle state event overrides that with its
                   // own empty request id.
                   EXPECT_EQ(s.activeRequestId, std::nullopt);
                   EXPECT_FALSE(s.busy);
               }},
        Replay{"acceptedMergesWithTheOptimisticLine",
               {Write([](State& s) { s.error = "old"; }), Optimistic{"r1", "draft", at(5)},
                Event(Event::Accepted{"r1", "hello", at(9)})},
               [](const State& s) {
                   ASSERT_EQ(s.messages.size(), 1);
                   // The two sources are merged by field: the text "hello" comes from the service,
                   // the time stays at the local send time 5 instead of 9, and the delivery value
                   // is cleared to mark the line as confirmed. Keeping the time stops the line
                   // from changing its timestamp on confirmation.
                   EXPECT_EQ(s.messages.first(),
                             (AssistantMessage{"r1:user", "r1", Role::user, "hello", at(5), std::nullopt}));
                   EXPECT_TRUE(s.busy);
                   EXPECT_EQ(s.activeRequestId, "r1");
                   EXPECT_EQ(s.error, std::nullopt);
               }},
        Replay{"acceptedAloneMakesTheConversationBusy",
               {Event(payload("k")), Event(Event::Accepted{"r1", "from the phone", at(9)})},
               [](const State& s) {
                   ASSERT_EQ(s.messages.size(), 1);
                   // With no own line to merge into, the event makes one, using the same "r1:user"
                   // id scheme and the event's own time 9, not the clock's 101.
                   EXPECT_EQ(s.messages.first(), (AssistantMessage{"r1:user", "r1", Role::user,
                                                                   "from the phone", at(9), std::nullopt}));
                   EXPECT_TRUE(s.busy);
                   EXPECT_EQ(s.activeRequestId, "r1");
                   EXPECT_FALSE(s.canSend()) << "no second prompt while the first runs";
               }},
        Replay{"doneOfAnUnknownRequestKeepsTheServicesTime",
               {Event(Event::Done{"r1", "answer", at(7)})},
               [](const State& s) {
                   ASSERT_EQ(s.messages.size(), 1);
                   // The event's time is used here because no line for "r1" exists yet. Had deltas
                   // created one, its earlier time would be kept.
                   EXPECT_EQ(s.messages.first().at, at(7));
               }},
        Replay{"aNewSendClearsTheError",
               {Event(payload("k")), Event(Event::Error{std::nullopt, "error", "Something went wrong."}),
                Optimistic{"r1", "again", at(5)}},
               [](const State& s) {
                   EXPECT_EQ(s.error, std::nullopt);
                   EXPECT_TRUE(s.busy);
                   EXPECT_EQ(s.activeRequestId, "r1");
               }},
        Replay{"deltasGrowOneLineAndDoneReplacesIt",
               {Event(Event::Delta{"r1", "ab"}), Event(Event::Tool{"r1", "Bash", true}),
                Event(Event::Delta{"r1", "cd"}), Write([](State& s) {
                    // Checked in mid-replay, since the final event would hide it: the second delta
                    // ended the tool display and added its text to the line the first delta had
                    // created.
                    EXPECT_EQ(s.tool, std::nullopt);
                    EXPECT_EQ(s.messages.first().text, "abcd");
                    s.stopping = true;
                }),
                Event(Event::Done{"r1", "abcd!", at(50)})},
               [](const State& s) {
                   ASSERT_EQ(s.messages.size(), 1);
                   // The final text replaces the streamed one instead of being appended. The time
                   // is 100, the clock value when the first delta created the line, and not the 50
                   // that the final event carries.
                   EXPECT_EQ(s.messages.first(), (AssistantMessage{"r1:assistant", "r1", Role::assistant,
                                                                   "abcd!", at(100), std::nullopt}));
                   EXPECT_FALSE(s.busy);
                   EXPECT_FALSE(s.stopping);
                   EXPECT_EQ(s.activeRequestId, std::nullopt);
               }},
        Replay{"doneOfAnotherRequestLeavesTheActiveOne",
               {Event(Event::Delta{"r1", "x"}), Event(Event::Tool{"r1", "Bash", true}),
                Write([](State& s) { s.stopping = true; }), Event(Event::Done{"r2", "other", at(7)})},
               [](const State& s) {
                   // A finished answer for "r2" is still added as its own line, but the busy flag,
                   // stopping flag and tool name belong to "r1" and must not be reset by it.
                   EXPECT_EQ(ids(s), (QStringList{"r1:assistant", "r2:assistant"}));
                   EXPECT_TRUE(s.busy);
                   EXPECT_EQ(s.activeRequestId, "r1");
                   EXPECT_TRUE(s.stopping);
                   EXPECT_EQ(s.tool, "Bash");
               }},
        Replay{"toolOfAnotherRequestChangesNothing",
               {Event(Event::Delta{"r1", "x"}), Event(Event::Tool{"r1", "Bash", true}),
                Event(Event::Tool{"r2", "Edit", false})},
               [](const State& s) { EXPECT_EQ(s.tool, "Bash"); }},
        Replay{"toolFinishedClearsTheName",
               {Event(Event::Delta{"r1", "x"}), Event(Event::Tool{"r1", "Bash", true}),
                Event(Event::Tool{"r1", "Bash", false})},
               [](const State& s) { EXPECT_EQ(s.tool, std::nullopt); }},
        Replay{"errorWithoutRequestEndsAnyActiveRequest",
               {Event(Event::Delta{"r1", "x"}), Event(Event::Tool{"r1", "Bash", true}),
                Event(Event::Error{std::nullopt, "error", "Something went wrong."})},
               [](const State& s) {
                   // An error that names no request is taken to end whatever is running, here
                   // "r1".
                   EXPECT_FALSE(s.busy);
                   EXPECT_EQ(s.activeRequestId, std::nullopt);
                   EXPECT_EQ(s.tool, std::nullopt);
                   EXPECT_EQ(s.error, "Something went wrong.");
               }},
        Replay{"errorMarksTheFirstPendingUserLine",
               {Optimistic{"r1", "a", at(1)}, Optimistic{"r1", "b", at(2)},
                Event(Event::Error{"r1", "x", "Failed."})},
               [](const State& s) {
                   // Both lines share the request id, and one error fails just one of them, in
                   // list order. The request is also the active one, so the conversation becomes
                   // idle although the second line still reads as sending.
                   EXPECT_EQ(s.messages.at(0).delivery, Delivery::failed);
                   EXPECT_EQ(s.messages.at(1).delivery, Delivery::sending);
                   EXPECT_FALSE(s.busy);
                   EXPECT_EQ(s.activeRequestId, std::nullopt);
               }},
        Replay{"errorForConfirmedLineKeepsItButSetsError",
               {Event(Event::Accepted{"r1", "a", at(1)}), Event(Event::Delta{"r2", "b"}),
                Event(Event::Error{"r1", "x", "Failed."})},
               [](const State& s) {
                   // The accepted line is no longer pending, so the error cannot mark it as
                   // failed. The delta for "r2" had since taken over as the active request, which
                   // is why the error for "r1" does not end it.
                   EXPECT_EQ(s.messages.first().delivery, std::nullopt);
                   EXPECT_EQ(s.error, "Failed.");
                   EXPECT_TRUE(s.busy) << "r2 is the active request";
               }},
        Replay{"decisionMarks",
               {Event(payload("k", {}, false, {decision("a")})), Event(Event::DecisionSubmitted{"a"}),
                Event(Event::DecisionSubmitted{"zz"}), Event(Event::DecisionError{"zz", "Could not send."})},
               [](const State& s) {
                   // "zz" is not among the open decisions, so submitting it leaves no mark. Its
                   // error is stored all the same: unlike the mark, the error text does not depend
                   // on the decision being listed.
                   EXPECT_EQ(s.answeringDecisions, QSet<QString>{"a"});
                   EXPECT_EQ(s.decisionErrors, (QMap<QString, QString>{{"zz", "Could not send."}}));
               }},
        Replay{"decisionErrorDropsTheMark",
               {Event(payload("k", {}, false, {decision("a")})), Event(Event::DecisionSubmitted{"a"}),
                Event(Event::DecisionError{"a", "No."})},
               [](const State& s) {
                   // The mark must go together with the failure, or the decision would look as if
                   // an answer were still under way.
                   EXPECT_TRUE(s.answeringDecisions.isEmpty());
                   EXPECT_EQ(s.decisionErrors.value("a"), "No.");
               }},
        Replay{"cancelAndProviderErrors",
               {Event(payload("k")), Write([](State& s) { s.stopping = true; }),
                Event(Event::CancelError{"Could not stop the task."}),
                Event(Event::ProviderError{AssistantProvider::quib, "Could not switch assistants."}),
                Event()},
               [](const State& s) {
                   // The two failures land in different fields: a failed stop sets stopError and
                   // ends stopping, a failed switch sets the general error and leaves the selected
                   // provider as it was. The last step, a default-constructed event, disturbs none
                   // of this.
                   EXPECT_FALSE(s.stopping);
                   EXPECT_EQ(s.stopError, "Could not stop the task.");
                   EXPECT_EQ(s.error, "Could not switch assistants.");
                   EXPECT_EQ(s.selectedProvider, AssistantProvider::claude);
               }},
        Replay{"optimisticKeepsTheActiveRequest",
               {Event(Event::Delta{"r1", "x"}), Optimistic{"r2", accented.repeated(40'000), at(3)}},
               [](const State& s) {
                   EXPECT_EQ(s.activeRequestId, "r1");
                   // Own text is cut to 32'768 visible characters, so no accent is split from its
                   // letter at the cut. The running request stays active even though a newer
                   // prompt was added.
                   EXPECT_EQ(s.messages.last().text, accented.repeated(32'768));
               }},
        Replay{"appendedDeltasStopAtTheTextLimit",
               {Event(Event::Delta{"r1", accented.repeated(32'760)}),
                Event(Event::Delta{"r1", accented.repeated(20)}), Event(Event::Delta{"r1", "more"})},
               [](const State& s) {
                   ASSERT_EQ(s.messages.size(), 1);
                   // The total is limited, not each piece: of the second delta's 20 characters
                   // only 8 fit after 32'760, and the third adds nothing.
                   EXPECT_EQ(s.messages.first().text, accented.repeated(32'768));
               }},
        Replay{"twoHundredFirstLineDropsTheOldest",
               {Write([](State& s) {
                    for (int index = 0; index < 199; ++index) {
                        s.addOptimistic(QString("r%1").arg(index), "x", at(1));
                    }
                }),
                Event(Event::Done{"last", "y", at(2)}), Optimistic{"extra", "z", at(3)}},
               [](const State& s) {
                   ASSERT_EQ(s.messages.size(), 200);
                   // 199 prompts, one answer and one more prompt make 201 lines, so only "r0" is
                   // dropped.
                   EXPECT_EQ(s.messages.first().id, "r1:user");
                   EXPECT_EQ(s.messages.at(198).id, "last:assistant");
                   EXPECT_EQ(s.messages.last().id, "extra:user");
               }},
        Replay{"twoHundredFirstLineFromAnEventDropsTheOldest",
               {Write([](State& s) {
                    for (int index = 0; index < 200; ++index) {
                        s.addOptimistic(QString("r%1").arg(index), "x", at(1));
                    }
                }),
                Event(Event::Accepted{"a", "elsewhere", at(2)}), Event(Event::Delta{"d", "streamed"}),
                Event(Event::Done{"e", "done", at(3)})},
               [](const State& s) {
                   ASSERT_EQ(s.messages.size(), 200);
                   // Each of the three events adds one line to a full list of 200 and so pushes
                   // out one: r0, r1 and r2. The remaining r3 to r199 fill indexes 0 to 196, and
                   // the new lines follow in order of arrival.
                   EXPECT_EQ(s.messages.first().id, "r3:user");
                   EXPECT_EQ(s.messages.at(197).id, "a:user");
                   EXPECT_EQ(s.messages.at(198).id, "d:assistant");
                   EXPECT_EQ(s.messages.last().id, "e:assistant");
               }}),
    [](const auto& info) { return std::string(info.param.name); });

struct SendCase {
    const char* name;
    Write setup;
    bool canSend;
    friend void PrintTo(const SendCase& row, std::ostream* out) { *out << row.name; }
};

class CanSend : public ::testing::TestWithParam<SendCase> {};

// The state event comes first so that every row starts connected, ready, unbound and idle. Each
// setup then changes what it names, which ties a refusal to that one change.
TEST_P(CanSend, NeedsAReadyIdleConnection) {
    State state;
    state.apply(Event(payload("k")), at(1));
    GetParam().setup(state);
    EXPECT_EQ(state.canSend(), GetParam().canSend);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CanSend,
    ::testing::Values(SendCase{"readyIdle", [](State&) {}, true},
                      SendCase{"fresh", [](State& s) { s = State(); }, false},
                      SendCase{"offline", [](State& s) { s.connection = AssistantConnection::offline; },
                               false},
                      SendCase{"terminalNotReady", [](State& s) { s.terminal.ready = false; }, false},
                      SendCase{"busyUnbound", [](State& s) { s.busy = true; }, false},
                      SendCase{"busyBound",
                               [](State& s) {
                                   // Compare with the row above: being busy blocks sending unless
                                   // the terminal is bound.
                                   s.busy = true;
                                   s.terminal.bound = true;
                               },
                               true},
                      SendCase{"openDecision", [](State& s) { s.decisions.append(decision("a")); }, false},
                      SendCase{"stopping", [](State& s) { s.stopping = true; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConversationState, EqualityCoversTheSocketsFields) {
    // Checks that fields set only by local actions or socket failures take part in the comparison;
    // leaving one out would make two different states look equal.
    State changed;
    changed.stopError = "x";
    EXPECT_NE(changed, State());
    changed = State();
    changed.answeringDecisions.insert("a");
    EXPECT_NE(changed, State());
    EXPECT_EQ(State(), State());
}

TEST(ConversationState, GrowingALineLeavesTheTranscriptInPlace) {
    State state;
    for (int index = 0; index < 200; ++index) {
        // Fills the list exactly to its limit with finished answers, so the deltas below touch an
        // existing last line and nothing has to be added or trimmed.
        state.apply(Event(Event::Done{QString("r%1").arg(index), "reply", at(1)}), at(1));
    }
    // constData does not detach, so the pointer stays comparable. It would change if applying a
    // delta copied or rebuilt the list, which would cost a full pass over the transcript for each
    // streamed piece.
    const AssistantMessage* storage = state.messages.constData();
    for (int index = 0; index < 100; ++index) {
        state.apply(Event(Event::Delta{"r199", " more"}), at(2));
    }
    EXPECT_EQ(state.messages.constData(), storage);
    EXPECT_EQ(state.messages.constLast().text, "reply" + QString(" more").repeated(100));
}

} // namespace
