// The main window against a bare Qt Widgets window: time to the first painted frame and the memory the open
// window holds, at most 1.5 and 1.6 times the bare window's. BM_ProcessStartRatio holds the targets: whole
// processes from their start, in turn, the ratios taken pair by pair. BM_IdleWindow shows that the open
// window uses no processor time while nothing happens. BM_FirstFrameRatio compares the windows
// alone within one running application, fonts loaded.
//
// Measured on a shared 8-core machine, medians of 20 to 40 pairs (single pairs spread widely):
//   first frame, account known before the window was built (shell and home page painted under the splash),
//   before: 2.38x the bare window's start, 1.71x its peak memory;
//   first frame in the application's order (the stored session is read after the window shows), after:
//   1.39x to 1.48x start, 1.40x memory;
//   window open on the demo account with its home page painted, before: 41.1 MiB, 1.71x; after: 39.1 MiB,
//   1.62x (the Qt and text-shaping code the page runs and the four Inter faces it maps, which a bare window
//   without text never touches). Later, release build, medians of 15 pairs: before 40.6 MB, 1.64x; after
//   39.7 MB, 1.605x: the menu bar draws in the text face instead of opening DejaVu Sans for itself, the
//   badge's digits are laid out unshaped (the bold face's layout tables stay unread), and the splash skips
//   its glow and word mark while they are wholly transparent. Then, release build, medians of 15 triples
//   (bare window, before, after): before 39.9 MB, 1.614x; after 39.2 MB, 1.588x: the desktop's colour scheme
//   is asked of the settings portal only where a session bus can be found (an address, the runtime
//   directory's socket or an X display), so a machine without one, as here, no longer loads the D-Bus
//   library and starts its connection thread only to fail (0.7 MB). What is left over the bare window: Qt's
//   widget and text code (about 3.5 MB of pages) and the program's own code (2.7 MB), five font faces (about
//   250 kB mapped and 80 to 160 kB of tables each), the font database (0.5 MB), the network and key chain
//   libraries the application links (about 1.5 MB), the raster engine's eight worker threads that large
//   translucent and antialiased fills start (0.15 to 0.25 MB) and the style sheets of the thin scroll bars
//   (0.1 MB).
//   BM_FirstFrameRatio (in one process, the bare window about 1 ms): 6.1x and 2.42x before, 6.4x and 2.13x
//   after; the few milliseconds of building the shell dominate a ratio over so small a base.
#include "TolmCore/SystemClock.h"
#include "TolmMac/UI/Components/ApplicationStyle.h"
#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Shell/MainWindow.h"
#include "testsupport/UI/Shell/FakeShellModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPaintEvent>
#include <QWidget>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

struct Run {
    double seconds;
    double peakKilobytes;
    double idleProcessorMilliseconds = 0;
    double idlePaints = 0;
};

// The number printed after `name=`, or 0.
double printedValue(const std::string& printed, const std::string& name) {
    const std::size_t at = printed.find(name + "=");
    return at == std::string::npos ? 0 : std::atof(printed.c_str() + at + name.size() + 1);
}

// One whole process: wall time from its start to its end, and the peak resident memory it reports (the
// kernel's own figure for a child also counts the memory of the parent that forked it).
Run run(const char* program, const char* mode) {
    char* const arguments[] = {const_cast<char*>(program), const_cast<char*>(mode), nullptr};
    int output[2];
    if (pipe(output) != 0) {
        return {0, 0};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    std::string printed;
    char buffer[256];
    for (ssize_t count; (count = read(output[0], buffer, sizeof buffer)) > 0;) {
        printed.append(buffer, std::size_t(count));
    }
    close(output[0]);
    int status = 0;
    if (spawned == 0) {
        waitpid(child, &status, 0);
    }
    const auto end = std::chrono::steady_clock::now();
    return {std::chrono::duration<double>(end - start).count(), printedValue(printed, "peak_kb"),
            printedValue(printed, "idle_cpu_ms"), printedValue(printed, "idle_paints")};
}

// The shell's process against the bare window's, started in turn; the figures are medians of the pairs'
// ratios, so that a drift of the shared machine's speed moves both sides of a pair alike.
void BM_ProcessStartRatio(benchmark::State& state) {
    const char* mode = state.range(0) == 0 ? "first-frame" : "open";
    std::vector<double> times;
    std::vector<double> memory;
    std::vector<double> bareTimes;
    std::vector<double> shellTimes;
    for (auto _ : state) {
        const Run bare = run(TOLM_BARE_WINDOW_START, mode);
        const Run shell = run(TOLM_SHELL_WINDOW_START, mode);
        times.push_back(shell.seconds / bare.seconds);
        memory.push_back(shell.peakKilobytes / bare.peakKilobytes);
        bareTimes.push_back(bare.seconds);
        shellTimes.push_back(shell.seconds);
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    };
    state.SetLabel(mode);
    state.counters["start_ratio"] = median(times);
    state.counters["peak_memory_ratio"] = median(memory);
    state.counters["bare_ms"] = median(bareTimes) * 1000;
    state.counters["shell_ms"] = median(shellTimes) * 1000;
}
BENCHMARK(BM_ProcessStartRatio)->Arg(0)->Arg(1)->Iterations(15)->Unit(benchmark::kMillisecond);

// The window open on the demo account, left alone for two seconds as between two passes of the refresh
// loop: the processor time it uses and the widgets it paints meanwhile. Only the focused composer's text
// caret blinks, twice a second; nothing else runs.
void BM_IdleWindow(benchmark::State& state) {
    double processor = 0;
    double paints = 0;
    for (auto _ : state) {
        const Run idle = run(TOLM_SHELL_WINDOW_START, "idle");
        processor = std::max(processor, idle.idleProcessorMilliseconds);
        paints = std::max(paints, idle.idlePaints);
    }
    state.counters["idle_cpu_ms_most"] = processor;
    state.counters["idle_paints_most"] = paints;
}
BENCHMARK(BM_IdleWindow)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    tolm::ApplicationStyle::install();
    tolm::Fonts::load();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
