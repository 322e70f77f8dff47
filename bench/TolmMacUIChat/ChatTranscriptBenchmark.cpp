// A reply streaming into a long chat: each iteration reads one event line of the reply stream as the client
// does, hands it to the chat store, lets the transcript update and paints the transcript, as one frame would.
// The transcript holds 200 or 2,000 messages whose replies are 100 KB of prose and code; the time per delta
// should stay within a 60 Hz frame and not grow with the transcript's length. The counter "rowsMeasured"
// is how many rows each delta laid out.
#include "ChatBenchmarkWindow.h"
#include "TolmMac/UI/Components/Fonts.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace tolm {
namespace {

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

void settle() {
    for (int turn = 0; turn < 3; ++turn) {
        QApplication::processEvents();
    }
}

void ReplyDeltaToPaint(benchmark::State& state) {
    const int count = int(state.range(0));
    const bool paint = state.range(1) != 0;
    ChatBenchmarkWindow window(ChatBenchmarkWindow::history(count, longReply()));
    if (window.store().messages().size() != count) {
        state.SkipWithError("the history did not load");
        return;
    }
    const std::unique_ptr<ChatTranscript> transcript = window.showTranscript();
    settle();

    window.startReply(QStringLiteral("Show me the change."));
    window.deliver({{"type", "delta"}, {"text", "Here is the change, step by step:\n\n```cpp\n"}});
    settle();

    const int measuredBefore = transcript->measurements();
    int delta = 0;
    for (auto _ : state) {
        window.deliver(
            {{"type", "delta"},
             {"text", QStringLiteral("state = state.next(%1); // keep the offset\n").arg(delta++)}});
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (paint) {
            transcript->viewport()->repaint();
        }
    }
    state.counters["rowsMeasured"] =
        benchmark::Counter(double(transcript->measurements() - measuredBefore) / double(state.iterations()));
    state.counters["replyKB"] = double(window.store().messages().last().content.text.size()) / 1024.0;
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
