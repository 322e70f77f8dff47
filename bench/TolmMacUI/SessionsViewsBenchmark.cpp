// Updates of the open sessions views: a snapshot of 500 sessions and 50 decisions applied to the sessions
// page (with its approvals inbox and an open session), and streamed deltas appended to a live session detail.
// Each iteration applies one update and repaints, as one frame would; the counters report how many list rows
// the update touched.
#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/SessionListModel.h"
#include "TolmMac/UI/Sessions/SessionDetail.h"
#include "TolmMac/UI/Sessions/SessionsPage.h"
#include "testsupport/UI/Sessions/FakeSessionsModels.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace tolm {
namespace {

constexpr int sessionCount = 500;
constexpr int decisionCount = 50;

MacSession sampleSession(int index) {
    MacSession session;
    session.id = QStringLiteral("session-%1").arg(index);
    session.deviceId = index % 3 == 0 ? QStringLiteral("mac2") : QStringLiteral("mac1");
    session.provider = AssistantProviders::allCases().at(index % 3);
    session.title = QStringLiteral("Task %1: tidy the module and run its tests").arg(index);
    session.cwd = QStringLiteral("/Users/ada/Projects/project-%1").arg(index % 60);
    session.state = index % 7 == 0 ? MacSessionState::busy : MacSessionState::ready;
    session.connected = true;
    return session;
}

PendingDecision sampleDecision(const MacSession& session, int index) {
    TerminalDecision decision;
    decision.id = QStringLiteral("decision-%1").arg(index);
    decision.kind = TerminalDecision::Kind::command;
    decision.title = QStringLiteral("Run the test suite for module %1?").arg(index);
    decision.command = QStringLiteral("npm test -- module-%1").arg(index);
    decision.choices =
        QList<TerminalDecision::Choice>{{QStringLiteral("deny"), QStringLiteral("Deny")},
                                        {QStringLiteral("allow"), QStringLiteral("Allow once")}};
    return PendingDecision{session.deviceId, session.provider, session.id, decision};
}

// Applies snapshots where `changed` sessions (and as many decisions, up to all of them) differ from the one
// before, to a shown sessions page with the first session open; with `repaint` 1 the whole page is then
// painted, as a frame that redraws everything would.
void SnapshotOnSessionsPage(benchmark::State& state) {
    const int changed = int(state.range(0));
    const bool repaint = state.range(1) != 0;
    FakeSessionsModels fakes;
    fakes.sessions.setThisDeviceId(QStringLiteral("mac1"));
    QList<MacSession> sessions;
    for (int index = 0; index < sessionCount; ++index) {
        sessions.append(sampleSession(index));
    }
    QList<PendingDecision> decisions;
    for (int index = 0; index < decisionCount; ++index) {
        decisions.append(sampleDecision(sessions.at(index * 7), index));
    }
    fakes.sessions.setSessions(sessions);
    fakes.decisions.setPendingDecisions(decisions);
    fakes.sessions.setOpenSessionKey(sessions.first().conversationKey());
    SessionsPage page(fakes.models());
    page.resize(1220, 800);
    page.show();
    QCoreApplication::processEvents();
    qint64 rowsTouched = 0;
    const auto countRows = [&rowsTouched](const QModelIndex& first, const QModelIndex& last) {
        rowsTouched += last.row() - first.row() + 1;
    };
    QObject::connect(page.listModel(), &QAbstractItemModel::dataChanged, countRows);
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int index = 0; index < changed; ++index) {
            const int at = (index * 37 + round) % sessionCount;
            sessions[at].title = QStringLiteral("Task %1, round %2").arg(at).arg(round);
        }
        for (int index = 0; index < std::min(changed, decisionCount); ++index) {
            decisions[index].decision.title = QStringLiteral("Run the tests again, round %1?").arg(round);
        }
        fakes.sessions.setSessions(sessions);
        fakes.decisions.setPendingDecisions(decisions);
        if (repaint) {
            page.repaint();
        }
    }
    state.counters["rowsTouchedPerUpdate"] =
        benchmark::Counter(double(rowsTouched), benchmark::Counter::kAvgIterations);
}
BENCHMARK(SnapshotOnSessionsPage)
    ->ArgNames({"changed", "repaint"})
    ->ArgsProduct({{1, 10, 100, 500}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// A live conversation with the session's terminal bound and a reply being written.
AssistantConversationState busyConversation(const MacSession& session) {
    AssistantConversationState conversation;
    conversation.connection = AssistantConnection::connected;
    conversation.sessionKey = session.conversationKey();
    conversation.terminal.bound = true;
    conversation.terminal.ready = true;
    conversation.busy = true;
    return conversation;
}

// Appends one streamed delta per iteration to the last reply of a live session detail that already shows
// `history` messages, then lets the transcript scroll and repaints.
void StreamDeltaIntoSessionDetail(benchmark::State& state) {
    const int history = int(state.range(0));
    FakeSessionsModels fakes;
    MacSession session = sampleSession(1);
    AssistantConversationState conversation = busyConversation(session);
    for (int index = 0; index < history; ++index) {
        AssistantMessage message;
        message.id = QStringLiteral("m%1").arg(index);
        message.role = index % 2 == 0 ? AssistantMessage::Role::user : AssistantMessage::Role::assistant;
        message.text = QStringLiteral("Message %1 with **some** text and `code` in it.").arg(index);
        conversation.messages.append(message);
    }
    AssistantMessage reply;
    reply.id = QStringLiteral("streaming");
    reply.role = AssistantMessage::Role::assistant;
    conversation.messages.append(reply);
    fakes.conversation.setState(conversation);
    SessionDetail detail(fakes.models(), session);
    detail.resize(920, 800);
    detail.show();
    QCoreApplication::processEvents();
    int delta = 0;
    for (auto _ : state) {
        conversation.messages.last().text +=
            (++delta % 12 == 0) ? QStringLiteral("\n") : QStringLiteral("word ");
        fakes.conversation.setState(conversation);
        QCoreApplication::processEvents();
        detail.repaint();
    }
    state.counters["replyCharacters"] = double(conversation.messages.last().text.size());
}
BENCHMARK(StreamDeltaIntoSessionDetail)->Arg(1)->Arg(199)->Iterations(1000)->Unit(benchmark::kMillisecond);

// Prose of a long reply with inline forms in every paragraph and no code fence, so it is one prose block.
QString longProse(qsizetype size) {
    QString text;
    for (int part = 0; text.size() < size; ++part) {
        text +=
            QStringLiteral("Step %1 moves the parser's state into its own type, so that **every** caller "
                           "reads the same `offset` and [nothing](https://tolm.app/docs) is measured twice.\n"
                           "It keeps *one* owner.\n\n")
                .arg(part);
    }
    text.truncate(size);
    return text;
}

// One streamed piece into a reply that has grown to `replyKB` of prose, then the scroll and the repaint a
// frame does; the time per piece should not grow with the reply.
void StreamDeltaIntoLongReply(benchmark::State& state) {
    FakeSessionsModels fakes;
    MacSession session = sampleSession(1);
    AssistantConversationState conversation = busyConversation(session);
    AssistantMessage question;
    question.id = QStringLiteral("question");
    question.role = AssistantMessage::Role::user;
    question.text = QStringLiteral("Split the parser, please.");
    conversation.messages.append(question);
    AssistantMessage reply;
    reply.id = QStringLiteral("streaming");
    reply.role = AssistantMessage::Role::assistant;
    conversation.messages.append(reply);
    fakes.conversation.setState(conversation);
    SessionDetail detail(fakes.models(), session);
    detail.resize(920, 800);
    detail.show();
    QCoreApplication::processEvents();
    // Grown piece by piece as a stream would.
    const QString grown = longProse(state.range(0) * 1024);
    for (qsizetype at = 0; at < grown.size(); at += 1024) {
        conversation.messages.last().text += grown.mid(at, 1024);
        fakes.conversation.setState(conversation);
        QCoreApplication::processEvents();
    }
    int delta = 0;
    for (auto _ : state) {
        ++delta;
        conversation.messages.last().text += delta % 12 == 0  ? QStringLiteral("\n\n")
                                             : delta % 5 == 0 ? QStringLiteral("*a* `b` ")
                                                              : QStringLiteral("word ");
        fakes.conversation.setState(conversation);
        QCoreApplication::processEvents();
        detail.repaint();
    }
    state.counters["replyKB"] = double(conversation.messages.last().text.size()) / 1024.0;
}
BENCHMARK(StreamDeltaIntoLongReply)
    ->Arg(5)
    ->Arg(20)
    ->Arg(50)
    ->ArgName("replyKB")
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tolm

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    tolm::Fonts::load();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
