// The main window against a bare Qt Widgets window: time from making the window to its first painted frame,
// and the memory the open window holds. The ratio counters are what the targets are about (at most 1.5 for
// the first frame, 1.6 for memory).
#include "TolmCore/SystemClock.h"
#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Shell/MainWindow.h"
#include "testsupport/UI/Shell/FakeShellModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPaintEvent>
#include <QWidget>

#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace {

using tolm::AuthUser;

// Resident memory of this process in bytes.
double residentBytes() {
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * 4096 : 0;
}

// Notes the first paint of the window it watches.
class FirstFrame final : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted = true;
        }
        return false;
    }
};

struct Measure {
    double nanoseconds;
    double bytes;
};

Measure open(const std::function<std::shared_ptr<QWidget>()>& make) {
    const double before = residentBytes();
    QElapsedTimer timer;
    timer.start();
    std::shared_ptr<QWidget> window = make();
    FirstFrame frame;
    window->installEventFilter(&frame);
    window->resize(1220, 800);
    window->show();
    // The offscreen platform paints through the backing store; grabbing forces the first frame.
    while (!frame.painted) {
        QCoreApplication::processEvents();
        if (!frame.painted) {
            window->grab();
        }
    }
    const double elapsed = double(timer.nsecsElapsed());
    const double bytes = residentBytes() - before;
    window->hide();
    return {elapsed, bytes};
}

std::shared_ptr<QWidget> bareWindow() {
    return std::make_shared<QWidget>();
}

struct ShellWindow {
    tolm::FakeShellModel model;
    tolm::PlaceholderShellPages pages;
    std::unique_ptr<tolm::MainWindow> window;
};

std::shared_ptr<QWidget> shellWindow() {
    auto shell = std::make_shared<ShellWindow>();
    shell->model.showShell(
        AuthUser{QStringLiteral("u"), QStringLiteral("ada@example.com"), std::nullopt, std::nullopt});
    shell->model.setPendingDecisionCount(3);
    shell->window = std::make_unique<tolm::MainWindow>(
        shell->model, shell->pages, tolm::SystemClock::shared(), tolm::SystemClock::shared());
    return std::shared_ptr<QWidget>(shell, shell->window.get());
}

void BM_FirstFrameRatio(benchmark::State& state) {
    double bare = 0;
    double shell = 0;
    double bareBytes = 0;
    double shellBytes = 0;
    for (auto _ : state) {
        const Measure plain = open(bareWindow);
        const Measure full = open(shellWindow);
        bare += plain.nanoseconds;
        shell += full.nanoseconds;
        bareBytes += std::max(plain.bytes, 4096.0);
        shellBytes += std::max(full.bytes, 4096.0);
    }
    state.counters["first_frame_ratio"] = shell / bare;
    state.counters["bare_first_frame_ms"] = bare / state.iterations() / 1e6;
    state.counters["shell_first_frame_ms"] = shell / state.iterations() / 1e6;
    state.counters["memory_growth_ratio"] = shellBytes / bareBytes;
}
BENCHMARK(BM_FirstFrameRatio)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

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
