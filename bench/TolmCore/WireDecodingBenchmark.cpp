/*
 * Times how quickly wire bytes become snapshots and events, and how quickly those events change a
 * conversation. Builder functions make the JSON before the measured loop starts. The decode
 * benchmarks also read a clock around their own loop and pass the mean to a helper, which then
 * times a plain parse of the same bytes. The apply benchmarks start from a conversation filled by
 * one state frame and change a fresh copy in each iteration, so that no iteration sees the growth
 * left by the one before.
 */
#include "TolmCore/AssistantConversationState.h"
#include "TolmCore/AssistantServerEvent.h"
#include "TolmCore/MacSnapshotDecoder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>

// Each decode is reported beside the plain QJsonDocument::fromJson parse of the same bytes, timed in the
// same run, as "vsParse" (decode time / parse time; the target is at most 2).

namespace {

using Clock = std::chrono::steady_clock;
using tolm::AssistantConversationState;
using tolm::AssistantServerEvent;

// A fixed time keeps runs independent of the wall clock. The message times in stateFrame count up
// from the same millisecond, so message 199 lies 199 ms after it.
const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, QTimeZone::utc());

// Returns the mean seconds of a round, measured over at least 0.2 s and at least three rounds. A
// round of 1 s runs three times; one of 10 ms runs about twenty times.
double secondsPerRound(const std::function<void()>& round) {
    // This first round is not timed, so one-time costs such as cold caches stay out of the mean.
    round();
    int rounds = 0;
    const auto start = Clock::now();
    std::chrono::duration<double> elapsed{};
    do {
        round();
        ++rounds;
        // Read after each round, so the last value covers exactly the rounds counted.
        elapsed = Clock::now() - start;
    } while (elapsed.count() < 0.2 || rounds < 3);
    return elapsed.count() / rounds;
}

// Call this after the measured loop, because the parse rounds take at least 0.2 s of their own.
// One call of parse must cover the same bytes as decodeSeconds does: 300 µs of decoding against
// 200 µs of parsing gives 1.5.
void reportAgainstParse(benchmark::State& state, double decodeSeconds, const std::function<void()>& parse) {
    const double parseSeconds = secondsPerRound(parse);
    state.counters["vsParse"] = decodeSeconds / parseSeconds;
    state.counters["parseMicros"] = parseSeconds * 1e6;
}

// The ids in the lists refer to each other, so a change to one index formula has to be carried
// over to the others.
QByteArray snapshotBody() {
    QJsonArray devices;
    for (int index = 0; index < 100; ++index) {
        // Only device 3 waits for approval and has a numeric code; the others carry an explicit
        // JSON null there.
        devices.append(QJsonObject{{"id", QString("device-%1").arg(index)},
                                   {"name", QString("Mac %1").arg(index)},
                                   {"connected", index % 2 == 0},
                                   {"connectionEnabled", true},
                                   {"transportConnected", true},
                                   {"pendingApproval", index == 3},
                                   {"approvalCode", index == 3 ? QJsonValue(42) : QJsonValue()},
                                   {"tokenExpired", false}});
    }
    const char* providers[] = {"claude", "codex", "quib"};
    const char* states[] = {"ready", "busy", "offline", "setup"};
    QJsonArray sessions;
    for (int index = 0; index < 500; ++index) {
        // With 500 sessions over 100 devices, each device gets five: device-7 has sessions 7, 107,
        // 207, 307 and 407.
        sessions.append(
            QJsonObject{{"id", QString("session-%1").arg(index)},
                        {"deviceId", QString("device-%1").arg(index % 100)},
                        {"provider", providers[index % 3]},
                        {"title", QString("<command-name>/review</command-name> Fix item %1").arg(index)},
                        {"cwd", QString("/Users/me/projects/project-%1").arg(index % 40)},
                        {"state", states[index % 4]},
                        {"connected", true},
                        {"model", "model-large"}});
    }
    QJsonArray decisions;
    for (int index = 0; index < 64; ++index) {
        QJsonArray questions;
        for (int question = 0; question < 3; ++question) {
            // Three questions with three options in each of 64 decisions make 576 option objects,
            // the deepest nesting in the body. Only the last question of a decision is marked
            // isOther.
            questions.append(QJsonObject{
                {"id", QString("q%1").arg(question)},
                {"header", "Approach"},
                {"question", "Which approach should the assistant take for this change?"},
                {"isOther", question == 2},
                {"options",
                 QJsonArray{QJsonObject{{"label", "Refactor"}, {"description", "Restructure first"}},
                            QJsonObject{{"label", "Patch"}, {"description", "Smallest change"}},
                            QJsonObject{{"label", "Rewrite"}, {"description", "Start again"}}}}});
        }
        // Device and provider follow the same formulas as the sessions, so each decision names a
        // session that exists: decision 5 belongs to session-5 on device-5 with provider "quib".
        decisions.append(QJsonObject{{"deviceId", QString("device-%1").arg(index % 100)},
                                     {"provider", providers[index % 3]},
                                     {"sessionId", QString("session-%1").arg(index)},
                                     {"decision", QJsonObject{{"id", QString("decision-%1").arg(index)},
                                                              {"kind", "question"},
                                                              {"title", "The assistant has questions"},
                                                              {"message", "Answer to continue."},
                                                              {"questions", questions}}}});
    }
    // This matches a session above: index 1 gives device-1 and the provider "codex".
    QJsonObject selected{{"codex", QJsonObject{{"deviceId", "device-1"}, {"sessionId", "session-1"}}}};
    QJsonObject root{
        {"devices", devices}, {"sessions", sessions}, {"selected", selected}, {"decisions", decisions}};
    return QJsonDocument(QJsonObject{{"data", root}}).toJson(QJsonDocument::Compact);
}

// Messages alternate between user and assistant, and each pair shares a request id: messages 4 and
// 5 both carry request-2.
QByteArray stateFrame(int messageCount) {
    QJsonArray messages;
    for (int index = 0; index < messageCount; ++index) {
        const bool user = index % 2 == 0;
        // The assistant text is repeated before arg runs, and arg replaces every %1, so all four
        // copies receive the number.
        messages.append(QJsonObject{
            {"id", QString("m%1").arg(index)},
            {"role", user ? "user" : "assistant"},
            {"text", user ? QString("Please look at item %1 and fix what is broken.").arg(index)
                          : QString("I looked at item %1. The fault was in the parser; I changed it, ran the "
                                    "tests and they pass now. ")
                                .repeated(4)
                                .arg(index)},
            {"requestId", QString("request-%1").arg(index / 2)},
            {"at", 1'700'000'000'000.0 + index}});
    }
    QJsonObject frame{{"type", "state"},
                      {"sessionId", "device-1/codex/session-1"},
                      {"busy", false},
                      {"selectedProvider", "codex"},
                      {"terminal", QJsonObject{{"bound", true}, {"ready", true}, {"deviceId", "device-1"}}},
                      {"messages", messages},
                      {"decisions", QJsonArray{}}};
    return QJsonDocument(frame).toJson(QJsonDocument::Compact);
}

// Pieces of ASCII text, or of characters that take several UTF-16 units each (a joined emoji and a flag).
QList<QByteArray> deltaFrames(int count, int deltasPerReply, bool wide = false) {
    // Integer division groups the frames into replies: with 500 per reply, frame 499 still belongs
    // to reply-0 and frame 500 opens reply-1. deltasPerReply must not be zero.
    QList<QByteArray> frames;
    frames.reserve(count);
    for (int index = 0; index < count; ++index) {
        // The emoji and the flag show as two characters but take nine UTF-16 units, five and four.
        // The remainder keeps the number to three digits at most, so pieces stay about equally
        // long however many there are.
        const QString text =
            wide ? QString::fromUtf8("\U0001F469\u200D\U0001F4BB\U0001F1EB\U0001F1F7 %1 ").arg(index % 1000)
                 : QString("token %1 ").arg(index % 1000);
        QJsonObject frame{{"type", "delta"},
                          {"requestId", QString("reply-%1").arg(index / deltasPerReply)},
                          {"text", text}};
        frames.append(QJsonDocument(frame).toJson(QJsonDocument::Compact));
    }
    return frames;
}

void BM_SnapshotDecode(benchmark::State& state) {
    const QByteArray body = snapshotBody();
    const auto start = Clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(tolm::MacSnapshotDecoder::decode(body));
    }
    // Taken before the parse is timed, or the parse rounds would count as decoding.
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    reportAgainstParse(state, elapsed.count() / state.iterations(),
                       [&] { benchmark::DoNotOptimize(QJsonDocument::fromJson(body)); });
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(BM_SnapshotDecode)->Unit(benchmark::kMicrosecond);

void BM_StateFrameDecode(benchmark::State& state) {
    const QByteArray frame = stateFrame(200);
    const auto start = Clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(AssistantServerEvent::decodeUtf8(frame, now));
    }
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    reportAgainstParse(state, elapsed.count() / state.iterations(),
                       [&] { benchmark::DoNotOptimize(QJsonDocument::fromJson(frame)); });
    state.SetBytesProcessed(state.iterations() * frame.size());
}
BENCHMARK(BM_StateFrameDecode)->Unit(benchmark::kMicrosecond);

// A state frame of the same session applied over a full transcript with a few own pending lines.
void BM_StateFrameApply(benchmark::State& state) {
    // Decoded once outside the loop, so the loop measures the copy and the apply but no decoding.
    const AssistantServerEvent event = AssistantServerEvent::decodeUtf8(stateFrame(200), now);
    AssistantConversationState conversation;
    conversation.apply(event, now);
    // These ids, own-0 to own-4, match none of the frame's request ids, which run from request-0
    // to request-99.
    for (int index = 0; index < 5; ++index) {
        conversation.addOptimistic(QString("own-%1").arg(index), "Another prompt", now);
    }
    for (auto _ : state) {
        // apply changes its object, so each iteration needs its own copy; the cost of copying is
        // part of the result.
        AssistantConversationState copy = conversation;
        copy.apply(event, now);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_StateFrameApply)->Unit(benchmark::kMicrosecond);

void BM_DeltaRunDecode(benchmark::State& state) {
    const QList<QByteArray> frames = deltaFrames(10'000, 500);
    const auto start = Clock::now();
    for (auto _ : state) {
        for (const QByteArray& frame : frames) {
            benchmark::DoNotOptimize(AssistantServerEvent::decodeUtf8(frame, now));
        }
    }
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    // One iteration decodes the whole run of 10,000 frames, so one parse round has to go through
    // all of them too.
    reportAgainstParse(state, elapsed.count() / state.iterations(), [&] {
        for (const QByteArray& frame : frames) {
            benchmark::DoNotOptimize(QJsonDocument::fromJson(frame));
        }
    });
    state.SetItemsProcessed(state.iterations() * frames.size());
}
BENCHMARK(BM_DeltaRunDecode)->Unit(benchmark::kMillisecond);

// Decodes and applies a run of delta frames to a conversation that already holds a full transcript.
// "listMoves" counts deltas that grew an existing line and still moved the transcript's storage: it must
// stay 0, since growing one line must not copy the message list.
void deltaRun(benchmark::State& state, int deltasPerReply, bool wide = false) {
    const QList<QByteArray> frames = deltaFrames(10'000, deltasPerReply, wide);
    AssistantConversationState base;
    base.apply(AssistantServerEvent::decodeUtf8(stateFrame(200), now), now);
    std::int64_t listMoves = 0;
    for (auto _ : state) {
        state.PauseTiming();
        AssistantConversationState conversation = base;
        // The copy shares its message storage with base until one of them is written to. Detaching
        // here, while timing is paused, keeps that copy of the list out of the measured part.
        conversation.messages.detach();
        state.ResumeTiming();
        for (const QByteArray& frame : frames) {
            const AssistantServerEvent event = AssistantServerEvent::decodeUtf8(frame, now);
            const auto* delta = event.as<AssistantServerEvent::Delta>();
            // This has to be worked out before apply changes the last line. A delta that opens a
            // new reply does not count, since adding a line may move the storage. constLast needs
            // a list that is not empty, which the state frame's 200 messages provide.
            const bool grows = delta && conversation.messages.constLast().requestId == delta->requestId;
            // Kept only for comparing addresses; it must not be read through after apply. The
            // const accessors matter, as the non-const ones could detach the list themselves.
            const tolm::AssistantMessage* before = conversation.messages.constData();
            conversation.apply(event, now);
            if (grows && conversation.messages.constData() != before) {
                ++listMoves;
            }
        }
        benchmark::DoNotOptimize(conversation);
    }
    // A total over all iterations, not a mean, so even one move in a long run shows.
    state.counters["listMoves"] = static_cast<double>(listMoves);
    state.SetItemsProcessed(state.iterations() * frames.size());
}

// Twenty replies of 500 pieces each.
void BM_DeltaRunApply(benchmark::State& state) {
    deltaRun(state, 500);
}
BENCHMARK(BM_DeltaRunApply)->Unit(benchmark::kMillisecond);

// One reply streamed far past the per-line text limit (at about the 4,000th piece). A piece that meets a
// full line must cost what one on a short line does: the items per second stay within 2x of
// BM_DeltaRunApply's.
void BM_DeltaRunApplyPastTextLimit(benchmark::State& state) {
    // All 10,000 frames fall into reply-0, as 9,999 / 10,000 is 0.
    deltaRun(state, 10'000);
}
BENCHMARK(BM_DeltaRunApplyPastTextLimit)->Unit(benchmark::kMillisecond);

// The same with characters of several UTF-16 units each, whose line passes the limit in units long before
// it reaches it in characters.
void BM_DeltaRunApplyWide(benchmark::State& state) {
    deltaRun(state, 500, true);
}
BENCHMARK(BM_DeltaRunApplyWide)->Unit(benchmark::kMillisecond);

// The single reply adds up to 138,900 UTF-16 units but only 68,900 visible characters.
void BM_DeltaRunApplyWidePastTextLimit(benchmark::State& state) {
    deltaRun(state, 10'000, true);
}
BENCHMARK(BM_DeltaRunApplyWidePastTextLimit)->Unit(benchmark::kMillisecond);

} // namespace

// Defines main for the whole program, so no other source linked with this one may define it.
BENCHMARK_MAIN();
