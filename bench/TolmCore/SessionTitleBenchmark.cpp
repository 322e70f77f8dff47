#include "TolmCore/MacSession.h"

#include <benchmark/benchmark.h>

// Titles made of many wrapper blocks, and of many pasted tags, at growing lengths: the time per byte must
// stay flat (bytes_per_second about the same at every length), since the title rules are linear.

namespace {

QString wrapperBlocks(qsizetype bytes) {
    QString title;
    while (title.size() < bytes) {
        title +=
            QStringLiteral("<command-name>/review</command-name>\n<system-reminder>x</system-reminder> ");
    }
    return title + QStringLiteral("Fix the parser");
}

// Opening tags that are never closed, with an id only at the very end.
QString unclosedPasteTags(qsizetype bytes) {
    QString title = QStringLiteral("Look ");
    while (title.size() < bytes) {
        title += QStringLiteral("<pasted_content <pasted_content ");
    }
    return title + QStringLiteral("id=1");
}

void BM_VisibleTitleOfWrapperBlocks(benchmark::State& state) {
    const QString title = wrapperBlocks(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(tolm::MacSession::visibleTitle(title));
    }
    state.SetBytesProcessed(state.iterations() * title.size() * 2);
}
BENCHMARK(BM_VisibleTitleOfWrapperBlocks)->Arg(52 << 10)->Arg(832 << 10)->Unit(benchmark::kMillisecond);

void BM_VisibleTitleOfUnclosedPastes(benchmark::State& state) {
    const QString title = unclosedPasteTags(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(tolm::MacSession::visibleTitle(title));
    }
    state.SetBytesProcessed(state.iterations() * title.size() * 2);
}
BENCHMARK(BM_VisibleTitleOfUnclosedPastes)->Arg(52 << 10)->Arg(832 << 10)->Unit(benchmark::kMillisecond);

} // namespace
