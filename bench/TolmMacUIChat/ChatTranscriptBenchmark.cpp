// A reply streaming into a long chat: each iteration reads one event line of the reply stream as the client
// does, hands it to the chat store, lets the transcript update and paints the transcript, as one frame would.
// The transcript holds 200 or 2,000 messages whose replies are 100 KB of prose and code; the time per delta
// should stay within a 60 Hz frame and not grow with the transcript's length. The counter "rowsMeasured"
// is how many rows each delta laid out.
#include "TolmCore/SystemClock.h"
#include "TolmCore/TolmChatEvent.h"
#include "TolmMac/Chat/TolmChatStore.h"
#include "TolmMac/UI/Chat/ChatPageState.h"
#include "TolmMac/UI/Chat/ChatTranscript.h"
#include "TolmMac/UI/Chat/TolmChatPageStore.h"
#include "TolmMac/UI/Components/Fonts.h"
#include "testsupport/Chat/FakeChatServing.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

namespace tolm {
namespace {

using testing::FakeChatServing;

constexpr int pageSize = TolmChatServing::messagePageSize;

// About 100 KB of a long answer: paragraphs, a list and code blocks.
QString longReply() {
    QString text;
    int part = 0;
    while (text.size() < 100'000) {
        text += QStringLiteral("Step %1 moves the parser's state into its own type, so that **every** caller "
                               "reads the same `offset` and nothing is measured twice.\n\n")
                    .arg(part);
        text += QStringLiteral("- keep the old entry point\n- forward to the new one\n\n");
        text +=
            QStringLiteral("```cpp\nParserState state = ParserState::start(input);\nwhile (!state.done()) "
                           "{\n    state = state.next();\n}\nreturn state.result(%1);\n```\n\n")
                .arg(part);
        ++part;
    }
    return text;
}

QList<TolmChatMessage> history(int count) {
    const QString reply = longReply();
    QList<TolmChatMessage> messages;
    for (int index = 0; index < count; ++index) {
        TolmChatMessage message;
        message.id = QStringLiteral("m%1").arg(index);
        message.seq = index + 1;
        const bool user = index % 2 == 0;
        message.role = user ? TolmChatRole::user : TolmChatRole::assistant;
        message.kind = QStringLiteral("text");
        message.status = TolmChatStatus::complete;
        message.content.text =
            user ? QStringLiteral("Question %1: how would you split this parser?").arg(index) : reply;
        messages.append(message);
    }
    return messages;
}

QByteArray line(const QJsonObject& event) {
    return "data: " + QJsonDocument(event).toJson(QJsonDocument::Compact);
}

// The store with `count` messages of one open chat, loaded page by page as the transcript would ask for them.
void loadHistory(TolmChatStore& store, FakeChatServing& service, int count) {
    const QList<TolmChatMessage> all = history(count);
    TolmChatThread thread;
    thread.id = QStringLiteral("thread");
    thread.title = QStringLiteral("Parser");
    auto opening = store.select(thread);
    qsizetype end = all.size();
    service.messageCalls.last()->resolve(
        all.mid(std::max<qsizetype>(0, end - pageSize), std::min<qsizetype>(pageSize, end)));
    end -= pageSize;
    while (end > 0) {
        auto older = store.refreshMessages(true);
        service.messageCalls.last()->resolve(
            all.mid(std::max<qsizetype>(0, end - pageSize), std::min<qsizetype>(pageSize, end)));
        end -= pageSize;
    }
}

void settle() {
    for (int turn = 0; turn < 3; ++turn) {
        QApplication::processEvents();
    }
}

void ReplyDeltaToPaint(benchmark::State& state) {
    const int count = int(state.range(0));
    const bool paint = state.range(1) != 0;
    auto service = std::make_shared<FakeChatServing>();
    TolmChatStore store(service, SystemClock::shared());
    store.reset(QStringLiteral("user-1"));
    loadHistory(store, *service, count);
    if (store.messages().size() != count) {
        state.SkipWithError("the history did not load");
        return;
    }
    TolmChatPageStore pageStore(store);
    ChatPageState pageState;
    ChatTranscript transcript(pageStore, pageState);
    transcript.resize(1000, 800);
    transcript.show();
    settle();

    store.setDraft(QStringLiteral("Show me the change."));
    store.send();
    const std::shared_ptr<testing::SendCall> reply = service->sendCalls.last();
    reply->deliver(*TolmChatEvent::decodeLine(QByteArrayView(
        line({{"type", "start"}, {"assistantMessageId", "reply"}, {"userMessageId", "question"}}))));
    reply->deliver(*TolmChatEvent::decodeLine(QByteArrayView(
        line({{"type", "delta"}, {"text", "Here is the change, step by step:\n\n```cpp\n"}}))));
    settle();

    const int measuredBefore = transcript.measurements();
    int delta = 0;
    for (auto _ : state) {
        const QByteArray event =
            line({{"type", "delta"},
                  {"text", QStringLiteral("state = state.next(%1); // keep the offset\n").arg(delta++)}});
        reply->deliver(*TolmChatEvent::decodeLine(QByteArrayView(event)));
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (paint) {
            transcript.viewport()->repaint();
        }
    }
    state.counters["rowsMeasured"] =
        benchmark::Counter(double(transcript.measurements() - measuredBefore) / double(state.iterations()));
    state.counters["replyKB"] = double(store.messages().last().content.text.size()) / 1024.0;
    reply->finishReply();
    service->cancelWaiting();
}
BENCHMARK(ReplyDeltaToPaint)
    ->ArgsProduct({{200, 2000}, {0, 1}})
    ->ArgNames({"messages", "paint"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);

} // namespace
} // namespace tolm

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    tolm::Fonts::load();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
