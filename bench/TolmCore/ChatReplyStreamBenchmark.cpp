#include "TolmCore/StreamLineReader.h"
#include "TolmCore/TolmChatEvent.h"

#include <QString>

#include <algorithm>
#include <benchmark/benchmark.h>

// A reply stream of small "delta" events read the way the chat client reads it: chunks as the network hands
// them over, cut into lines, each data line decoded. The target is at least 50 MB/s, and the bytes the reader
// holds ("heldBytes") must not grow with the stream.

namespace {

QByteArray replyStream(qsizetype bytes) {
    QByteArray stream = "data: {\"type\":\"start\",\"messageId\":\"m\"}\n\n";
    int index = 0;
    while (stream.size() < bytes) {
        stream += "data: {\"type\":\"delta\",\"text\":\"word " + QByteArray::number(index++) + " \"}\n\n";
    }
    stream += "data: {\"type\":\"done\"}\n\n";
    return stream;
}

void readReplyStream(benchmark::State& state) {
    const QByteArray stream = replyStream(state.range(0));
    constexpr qsizetype chunk = 16 * 1024;
    qsizetype mostHeld = 0;
    for (auto _ : state) {
        tolm::StreamLineReader reader(1 << 20);
        int events = 0;
        for (qsizetype at = 0; at < stream.size(); at += chunk) {
            reader.append(QByteArrayView(stream).sliced(at, std::min(chunk, stream.size() - at)));
            QByteArray line;
            while (reader.next(line) == tolm::StreamLineReader::Next::line) {
                if (tolm::TolmChatEvent::decodeLine(QByteArrayView(line))) {
                    ++events;
                }
            }
            mostHeld = std::max(mostHeld, reader.heldBytes());
        }
        benchmark::DoNotOptimize(events);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * stream.size());
    state.counters["heldBytes"] = static_cast<double>(mostHeld);
}

} // namespace

BENCHMARK(readReplyStream)->Arg(1 << 20)->Arg(5 << 20)->Unit(benchmark::kMillisecond);
