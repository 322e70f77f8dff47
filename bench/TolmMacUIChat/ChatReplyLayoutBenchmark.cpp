// What a long reply costs the window, frame by frame: each iteration does the event-loop work and the paint a
// real frame does (posted events processed, the visible part of the window rendered).
// - StreamedDelta: one streamed piece into a reply that has reached 5, 20 or 50 KB; flat, and within 16 ms.
// - OpenChat: a 2,000-message chat shown for the first time, its replies 4 KB (within 33 ms) or 100 KB
//   (within 100 ms).
// - ReplyShape: a 200 KB reply of each hostile shape made and shown in a scrolled column as the transcript
//   shows it, its first two frames painted, against plain prose of the same size (within 3x); "widgets"
//   counts what the reply holds and "rssMB" the memory it added.
#include "ChatBenchmarkWindow.h"
#include "TolmMac/UI/Chat/ChatMessageBody.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <benchmark/benchmark.h>
#include <memory>
#include <unistd.h>

namespace tolm {
namespace {

constexpr int replyWidth = 700;

void frame(QWidget& window) {
    QApplication::sendPostedEvents();
    QApplication::processEvents();
    QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    window.render(&image);
    benchmark::DoNotOptimize(image.constBits());
}

double residentMegabytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0)
                             : 0;
}

// Prose, a list and code, repeated to `size` characters.
QString mixedReply(qsizetype size) {
    QString text;
    int part = 0;
    while (text.size() < size) {
        text += QStringLiteral("Step %1 moves the parser's state into its own type, so that **every** caller "
                               "reads the same `offset` and nothing is measured twice.\n\n")
                    .arg(part);
        text += QStringLiteral("- keep the old entry point\n- forward to the new one\n\n");
        text += QStringLiteral(
                    "```cpp\nParserState state = ParserState::start(input);\nreturn state.result(%1);\n"
                    "```\n\n")
                    .arg(part);
        ++part;
    }
    text.truncate(size);
    return text;
}

// A chat with a short history whose reply streams in; the reply is grown to `kilobytes` before measuring.
void StreamedDelta(benchmark::State& state) {
    const qsizetype size = state.range(0) * 1024;
    ChatBenchmarkWindow window({});
    const std::unique_ptr<ChatTranscript> transcript = window.showTranscript();
    window.startReply(QStringLiteral("Show me the change."));
    // Grown piece by piece as a stream would, ending inside an open code block.
    const QString grown = mixedReply(size) + QStringLiteral("\n\n```cpp\n");
    for (qsizetype at = 0; at < grown.size(); at += 2048) {
        window.deliver({{"type", "delta"}, {"text", grown.mid(at, 2048)}});
        QApplication::processEvents();
    }
    frame(*transcript);
    int piece = 0;
    for (auto _ : state) {
        const QString text =
            piece % 8 == 7 ? QStringLiteral("```\nA sentence of prose between the code, then:\n```cpp\n")
                           : QStringLiteral("state = state.next(%1); // keep the offset\n").arg(piece);
        ++piece;
        window.deliver({{"type", "delta"}, {"text", text}});
        frame(*transcript);
    }
    state.counters["replyKB"] = double(window.store().messages().last().content.text.size()) / 1024.0;
}
BENCHMARK(StreamedDelta)
    ->Arg(5)
    ->Arg(20)
    ->Arg(50)
    ->ArgName("replyKB")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);

// From the history in the store to the first painted frame of a new transcript.
void OpenChat(benchmark::State& state) {
    ChatBenchmarkWindow window(ChatBenchmarkWindow::history(2000, mixedReply(state.range(0) * 1024)));
    if (window.store().messages().size() != 2000) {
        state.SkipWithError("the history did not load");
        return;
    }
    int laidOut = 0;
    for (auto _ : state) {
        const std::unique_ptr<ChatTranscript> transcript = window.showTranscript();
        frame(*transcript);
        laidOut = transcript->measurements();
    }
    state.counters["rowsMeasured"] = laidOut;
}
BENCHMARK(OpenChat)->Arg(4)->Arg(100)->ArgName("replyKB")->Unit(benchmark::kMillisecond)->Iterations(10);

constexpr qsizetype shapeSize = 200 * 1024;

QString repeated(const QString& piece) {
    QString text;
    text.reserve(shapeSize + piece.size());
    while (text.size() < shapeSize) {
        text += piece;
    }
    return text;
}

QString shape(int which) {
    switch (which) {
    case 0:
        return repeated(
            QStringLiteral("A plain sentence of an ordinary answer, with nothing special in it at all. "));
    case 1: {
        const qsizetype depth = shapeSize / 8;
        return QString(depth, u'[') + QStringLiteral("x") + QStringLiteral("](u)").repeated(depth);
    }
    case 2:
        return QString(shapeSize, u'[');
    case 3:
        return repeated(QStringLiteral("[a "));
    case 4:
        return repeated(QStringLiteral("*a "));
    case 5:
        return QString(shapeSize, u'`');
    case 6:
        return repeated(QStringLiteral("- a list line of a long list\n"));
    case 7: {
        QString text;
        for (int fence = 0; fence < 20000; ++fence) {
            text += QStringLiteral("```\nx\n```\n");
        }
        return text;
    }
    case 8:
        return repeated(QStringLiteral("> a quoted line of a long quote\n"));
    case 9: {
        QString text;
        for (int fence = 0; text.size() < shapeSize; ++fence) {
            text +=
                QStringLiteral("Step %1 of the change:\n```cpp\nstate = state.next(%1);\n```\n").arg(fence);
        }
        return text;
    }
    }
    return {};
}

const char* shapeName(int which) {
    static const char* const names[] = {"prose",         "nestedLinks", "openBrackets", "openLinkWords",
                                        "emphasisWords", "backTicks",   "listLines",    "fences20000",
                                        "quoteLines",    "proseAndCode"};
    return names[which];
}

void ReplyShape(benchmark::State& state) {
    const int which = int(state.range(0));
    const QString text = shape(which);
    state.SetLabel(shapeName(which));
    double added = 0;
    double widgets = 0;
    for (auto _ : state) {
        {
            QScrollArea column;
            column.setFrameShape(QFrame::NoFrame);
            column.setWidgetResizable(true);
            column.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            column.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            column.resize(replyWidth + column.verticalScrollBar()->sizeHint().width(), 800);
            column.show();
            QApplication::processEvents();
            const double before = residentMegabytes();
            QElapsedTimer clock;
            clock.start();
            auto* body = new ChatMessageBody(text);
            column.setWidget(body);
            // The first frame draws what has no view yet and the second shows the views made after it.
            frame(column);
            frame(column);
            state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
            added = std::max(added, residentMegabytes() - before);
            widgets = double(body->findChildren<QWidget*>().size());
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["widgets"] = widgets;
    state.counters["rssMB"] = added;
}
BENCHMARK(ReplyShape)
    ->DenseRange(0, 9)
    ->ArgName("shape")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

} // namespace
} // namespace tolm
