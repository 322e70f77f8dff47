// Parsing a 200 KB reply in each shape a hostile or unlucky reply may take, against plain prose of the same
// size: the inline Markdown of a paragraph, and the split of a whole message into prose and code blocks.
// Every shape should cost about what the prose costs; none may grow faster than the text.
#include "TolmCore/MessageBlock.h"
#include "TolmMac/UI/Components/InlineMarkdown.h"

#include <benchmark/benchmark.h>

namespace tolm {
namespace {

constexpr qsizetype replySize = 200 * 1024;

QString repeated(const QString& piece) {
    QString text;
    text.reserve(replySize + piece.size());
    while (text.size() < replySize) {
        text += piece;
    }
    return text;
}

QString nestedLinks() {
    const QString close = QStringLiteral("](https://tolm.app)");
    const qsizetype depth = replySize / (close.size() + 1);
    return QString(depth, QLatin1Char('[')) + QLatin1Char('x') + close.repeated(depth);
}

QString risingBackquotes() {
    QString text;
    for (int length = 1; text.size() < replySize; ++length) {
        text += QString(length, QLatin1Char('`')) + QLatin1Char('a');
    }
    return text;
}

QString shape(int index) {
    switch (index) {
    case 0:
        return repeated(
            QStringLiteral("The reply explains the fix in plain words, one sentence after another. "));
    case 1:
        return repeated(
            QStringLiteral("Some *emphasis*, a `code span` and a [link](https://tolm.app/docs). "));
    case 2:
        return nestedLinks();
    case 3:
        return repeated(QStringLiteral("["));
    case 4:
        return repeated(QStringLiteral("[a "));
    case 5:
        return repeated(QStringLiteral("*a "));
    case 6:
        return repeated(QStringLiteral("a* "));
    case 7:
        return repeated(QStringLiteral("`"));
    case 8:
        return risingBackquotes();
    case 9:
        return repeated(QStringLiteral("[a](b"));
    default:
        return repeated(QStringLiteral("```\n"));
    }
}

const char* const shapeNames[] = {
    "prose", "markdown prose", "nested links",          "open brackets",     "[a ",   "*a ",
    "a* ",   "backquotes",     "rising backquote runs", "open destinations", "fences"};

void InlineParse(benchmark::State& state) {
    const QString text = shape(int(state.range(0)));
    state.SetLabel(shapeNames[state.range(0)]);
    for (auto _ : state) {
        benchmark::DoNotOptimize(InlineMarkdown::parse(text));
    }
    state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
}
BENCHMARK(InlineParse)->DenseRange(0, 10)->Unit(benchmark::kMillisecond);

void BlockSplit(benchmark::State& state) {
    const QString text = shape(int(state.range(0)));
    state.SetLabel(shapeNames[state.range(0)]);
    for (auto _ : state) {
        benchmark::DoNotOptimize(MessageBlock::split(text));
    }
    state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
}
BENCHMARK(BlockSplit)->DenseRange(0, 10)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tolm
