// The shipped application's start and idle cost against a bare Qt Widgets window (1220x800, ending after its
// first paint). BM_ShippedStart holds the targets: the shipped TolmMac and the bare window as whole
// processes, started in turn on a virtual display (scripts/bench-start), timed by a preloaded probe that adds
// nothing to the shipped code; first frame at most 1.5x the bare window's, the first page after the launch
// animation is skipped at most 1.5x, resident memory with that page open at most 1.6x the bare peak; medians
// of the pairs' ratios. BM_ShippedIdle leaves the signed-out program alone for 30 s: no child process, no
// paint, and no work beyond the refresh loop's passes. BM_FirstFrameRatio compares the main window alone
// with a bare window within one running application, fonts loaded.
//
// Measured on a shared 8-core machine under heavy load (-O1 builds; medians, 6 to 15 pairs per run, runs
// spread widely), before: the model started before the first frame, every 15 s a helper registration check
// spawned systemctl, power and heat were polled every 5 s; after: the model starts after the first frame,
// the stored session is read first, idle does no work.
//   signed out: first frame 1.18x to 1.63x before, 0.92x to 1.41x after (1.21x in BM_ShippedStart); welcome
//   page after the skip 1.63x to 1.97x before, 1.49x to 1.86x after; resident 1.67x both.
//   signed in (demo stand-in account): first frame 1.39x to 1.58x before, 1.20x to 1.50x after; main shell
//   1.85x to 1.86x before, 1.84x to 2.10x after; resident at the page 1.75x both.
//   idle 30 s signed out: before 3 to 5 ticks, 5 to 8 ticks in 2 systemctl children, about 30 wake-ups; after
//   3 ticks, no child, 8 wake-ups (the refresh loop's passes), no paints.
// Release build, load 14 to 19, six runs signed out and three signed in of 12 to 15 pairs each: signed out
// first frame 1.20x to 1.44x, welcome page 1.62x to 1.85x, resident 1.65x; signed in first frame 1.23x
// to 1.48x, main shell 1.74x to 2.16x, resident 1.75x; idle 30 s signed out 3 ticks, no child, 9 wake-ups, no
// paints. Where it goes: Qt's raster engine does spread large antialiased and translucent fills over a pool
// of its own, but running that work inline instead changed neither time nor memory. In an -O1 build the main
// thread uses about 1.8x the bare window's processor time (loading and relocating more libraries, allocating
// the widget tree, shaping and rasterising text); the rest is waiting on the display server, the bus, the
// keyring and the stand-in, which a loaded machine schedules late. Resident memory above the bare window is
// mostly code: this program (3.6 MB), the keychain's secret service client with GIO and gcrypt (about 3 MB),
// more of Qt Widgets, Gui and Network, and text shaping with the fonts; the heap is 1.8 MB larger.
// Release build, load 14 to 18, five runs of each in turn: making the menu-bar panel on first use lowers the
// resident set at the welcome page from 45.6 to 45.4 MB (1.646x to 1.640x; signed in 48.4 to 48.3 MB), times
// within the runs' spread (signed out first frame 1.39x to 1.32x, welcome page 1.91x to 1.79x). Of this
// program's 3.4 MB of code 2.7 MB is resident (the kernel maps neighbouring pages of a touched one); an -O2
// build, as the package is built, has 2.4 MB resident. Packed relative relocations (-z pack-relative-relocs)
// shrink the relocation table by a third but changed neither time nor memory; --as-needed drops no library.
// Between the first frame and the first page (Release, load 14 to 19, traced in a scratch build): the page's
// frame cannot be drawn before the display server has taken in the first one (the shared-memory backing
// store waits for it before painting again, and hiding the splash under the pointer asks the server where the
// pointer is). That wait is the same after the bare window's first frame, which never pays it: median 52 to
// 55 ms, 23 to 232 ms. After it, signed out: the restoring mark's frame about 10 ms, the keychain library
// loaded about 30 ms, the session read, the welcome step built in 8 ms and painted in about 20 ms; with the
// session read before the first frame the page still came 120 ms after it. Signed in: the shell and its home
// page built in about 23 ms and painted in 50 to 80 ms (about 25 ms of processor time; font matching, symbol
// pictures parsed, the raster engine's fill threads). No page or step is made before it is shown.
// Release build, load 15 to 19, two runs of 15 pairs each: a start that finds no stored session notes it and
// later signed-out starts do not load the secret service's client (libsecret, GIO, GObject, gcrypt, and
// libmount, libblkid and libselinux under GIO): signed out 45.2 MB to 41.5 and 41.6 MB (1.639x to 1.501x and
// 1.504x); signed in unchanged at 48.2 to 48.3 MB (1.745x), where the stored session must be read. Signed in,
// at the page, above the bare window's 28.4 MB (TOLM_PROBE_SMAPS): this program 4.0 MB, the secret service's
// client 3.7 MB (GIO 1.4, gcrypt 0.8, libsecret 0.4, GObject 0.3, libmount, libblkid and libselinux 0.4,
// GLib and QtKeychain 0.4), the heap 2.7 MB, more of Qt Widgets, Gui and Core 2.0, 1.4 and 0.6 MB (the main
// shell's widgets), Qt Network and WebSockets with their Kerberos and proxy libraries 2.1 MB, text shaping
// and the fonts 2.4 MB, Qt SVG 0.4 MB.
// Release, load 10 to 14, one run of 15 pairs each: building with the package's -O2 instead of -O3 lowers
// the resident set from 41.7 to 41.5 MB signed out (1.505x to 1.496x) and from 48.4 to 48.0 MB signed in
// (1.748x to 1.734x); this program's resident code goes from 2.8 to 2.5 MB. Packing the relative relocations
// shrinks the segment the loader reads whole from 566 to 432 KB (resident read-only part of this program 932
// to 800 KB): 41.2 MB signed out (1.491x), 47.8 MB signed in (1.730x).
// Tried without gain: per-function sections with --gc-sections drop 36 KB of 3.2 MB of code but its resident
// part did not fall (2.5 MB; 41.4 and 48.0 MB); -z norelro changes no section's size; of the 2,200 dynamic
// symbols 24 are defined here, the rest are imports from Qt and the C++ library, so hidden visibility
// cannot shrink that table. Most of the relocations left (10,500) fill vtable slots with Qt's functions.
#include "ShippedProgram.h"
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

// The figure of each run, and the median of a list.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

double figure(const ShippedProgram::Figures& figures, const char* name) {
    const auto found = figures.find(name);
    return found == figures.end() ? 0.0 : found->second;
}

ShippedProgram& program() {
    static ShippedProgram shipped;
    return shipped;
}

// Skips the benchmark with the reason; the message outlives the call.
void skip(benchmark::State& state, const QString& reason) {
    static std::string message;
    message = reason.toStdString();
    state.SkipWithError(message.c_str());
}

// The shipped program against the bare window, whole processes started in turn; the figures are medians of
// the pairs' ratios, so that a drift of the shared machine's speed moves both sides of a pair alike. The
// shipped program's launch animation is skipped at its first frame, as Escape skips it; its page is the
// first frame after the welcome step (signed out) or the main shell (signed in, onboarding finished)
// painted. Memory is the resident set with that page open against the bare window's peak.
void BM_ShippedStart(benchmark::State& state) {
    ShippedProgram& shipped = program();
    const bool signedIn = state.range(0) == 1;
    if (signedIn) {
        shipped.signIn();
    } else {
        shipped.signOut();
    }
    if (shipped.unusable()) {
        skip(state, *shipped.unusable());
        return;
    }
    const QString page = signedIn ? QStringLiteral("tolm::MainShell") : QStringLiteral("tolm::WelcomeStep");
    // The first start of a home writes its desktop entry and preferences; it is not counted.
    shipped.bare();
    shipped.shipped(page);
    std::vector<double> frames, pages, memory, bareFrames, shippedFrames, shippedPages, resident;
    for (auto _ : state) {
        const ShippedProgram::Figures bare = shipped.bare();
        const ShippedProgram::Figures full = shipped.shipped(page);
        const double bareFrame = figure(bare, "first_frame_ms");
        if (bareFrame <= 0 || figure(full, "page_ms") <= 0) {
            continue;
        }
        frames.push_back(figure(full, "first_frame_ms") / bareFrame);
        pages.push_back(figure(full, "page_ms") / bareFrame);
        memory.push_back(figure(full, "resident_kb") / figure(bare, "peak_kb"));
        bareFrames.push_back(bareFrame);
        shippedFrames.push_back(figure(full, "first_frame_ms"));
        shippedPages.push_back(figure(full, "page_ms"));
        resident.push_back(figure(full, "resident_kb"));
    }
    state.SetLabel(signedIn ? "signed in" : "signed out");
    state.counters["pairs"] = double(frames.size());
    state.counters["first_frame_ratio"] = median(frames);
    state.counters["page_ratio"] = median(pages);
    state.counters["resident_ratio"] = median(memory);
    state.counters["bare_first_frame_ms"] = median(bareFrames);
    state.counters["first_frame_ms"] = median(shippedFrames);
    state.counters["page_ms"] = median(shippedPages);
    state.counters["resident_mb"] = median(resident) / 1024;
}
BENCHMARK(BM_ShippedStart)->Arg(0)->Arg(1)->Iterations(15)->Unit(benchmark::kMillisecond);

// The shipped program signed out on its welcome step, lid-closed mode off, left alone for 30 s: the
// processor ticks it and its children use, the child processes it starts, the times its threads wake, and
// the widgets it paints (only a focused text field's caret may blink; the welcome step has none).
void BM_ShippedIdle(benchmark::State& state) {
    ShippedProgram& shipped = program();
    if (shipped.unusable()) {
        skip(state, *shipped.unusable());
        return;
    }
    shipped.signOut();
    ShippedProgram::Idle idle;
    for (auto _ : state) {
        idle = shipped.idle(QStringLiteral("tolm::WelcomeStep"), 30);
    }
    state.counters["ticks"] = idle.processorTicks;
    state.counters["child_ticks"] = idle.childProcessorTicks;
    state.counters["child_processes"] = idle.childProcesses;
    state.counters["wake_ups"] = idle.wakeUps;
    state.counters["paints"] = idle.paints;
    state.SetLabel(idle.paintsByClass.empty() ? "no paints" : "paints " + idle.paintsByClass);
}
BENCHMARK(BM_ShippedIdle)->Iterations(1)->Unit(benchmark::kMillisecond);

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
