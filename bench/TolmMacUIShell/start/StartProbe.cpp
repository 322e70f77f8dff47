// Preloaded into a whole program to time its start from outside its own code: it notes when the first frame
// reaches the X server (the first painted image put onto a window), skips a launch animation the way a
// user does (Escape to the focused widget once the first frame is up), notes the first frame after a widget
// of the named class painted, reads the resident memory then, and ends the process. With an idle time it
// stays that long after the page and counts the widgets painted meanwhile, by class.
//
// Environment:
//   TOLM_PROBE_OUT          file the figures are appended to, one line per run (required)
//   TOLM_PROBE_STARTED_NS   CLOCK_MONOTONIC of the spawn, in nanoseconds; times are taken from it
//   TOLM_PROBE_PAGE         class names (comma-separated) whose paint marks the first page; none: the first
//                           frame is the page
//   TOLM_PROBE_SKIP         1: send Escape once the first frame is up
//   TOLM_PROBE_SETTLE_MS    with an idle time: wait this long after the page before counting
//   TOLM_PROBE_IDLE_MS      stay this long after the page (and the settling), counting paints, processor
//                           ticks (own and of reaped children) and context switches, then end
//   TOLM_PROBE_KEEP         1: never end the process (for the idle measurement from outside)
//   TOLM_PROBE_SMAPS        path prefix: the memory map (/proc/self/smaps) at the page is written to the
//                           prefix followed by the process id, to see where the resident memory is
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QHash>
#include <QKeyEvent>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

long long monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

long long startedNanoseconds() {
    const char* value = std::getenv("TOLM_PROBE_STARTED_NS");
    return value ? std::atoll(value) : 0;
}

long residentKilobytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').constFirst().toLong();
        }
    }
    return 0;
}

void appendLine(const std::string& line) {
    const char* path = std::getenv("TOLM_PROBE_OUT");
    if (!path) {
        return;
    }
    const int file = open(path, O_WRONLY | O_APPEND | O_CREAT, 0600);
    if (file < 0) {
        return;
    }
    const std::string whole = line + "\n";
    [[maybe_unused]] const ssize_t written = write(file, whole.data(), whole.size());
    close(file);
}

class Probe final : public QObject {
public:
    Probe()
        : m_started(startedNanoseconds()) {
        const QByteArray page = qgetenv("TOLM_PROBE_PAGE");
        if (!page.isEmpty()) {
            for (const QByteArray& name : page.split(',')) {
                m_pageClasses.append(name.trimmed());
            }
        }
        m_skip = qgetenv("TOLM_PROBE_SKIP") == "1";
        m_idleMilliseconds = qEnvironmentVariableIntValue("TOLM_PROBE_IDLE_MS");
        m_keep = qgetenv("TOLM_PROBE_KEEP") == "1";
    }

    // On the GUI thread, from the copy of a painted area onto a window.
    void frame() {
        const long long now = monotonicNanoseconds();
        if (!m_firstFrame) {
            m_firstFrame = now;
            if (m_skip) {
                QTimer::singleShot(0, this, [this] {
                    // Where a user's Escape goes: the focused widget of the largest window shown (on a
                    // display without a window manager no window is active).
                    QWidget* window = nullptr;
                    for (QWidget* candidate : QApplication::topLevelWidgets()) {
                        const auto area = [](const QWidget* widget) {
                            return widget->width() * widget->height();
                        };
                        if (candidate->isVisible() && (!window || area(candidate) > area(window))) {
                            window = candidate;
                        }
                    }
                    m_skipSent = true;
                    QWidget* target = window && window->focusWidget() ? window->focusWidget() : window;
                    if (target) {
                        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
                        QCoreApplication::sendEvent(target, &press);
                        QCoreApplication::sendEvent(target, &release);
                    }
                });
            }
        }
        if (!m_pageFrame && (m_pageClasses.isEmpty() || m_pagePainted)) {
            m_pageFrame = now;
            QTimer::singleShot(0, this, [this] { pageShown(); });
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !watched->isWidgetType()) {
            return false;
        }
        if (m_idling) {
            ++m_idlePaints[QByteArray(watched->metaObject()->className())];
        }
        if (!m_pagePainted && m_firstFrame && (m_skipSent || !m_skip)) {
            for (const QByteArray& name : m_pageClasses) {
                if (watched->inherits(name.constData())) {
                    m_pagePainted = true;
                }
            }
        }
        return false;
    }

private:
    void pageShown() {
        const long resident = residentKilobytes("VmRSS:");
        const long peak = residentKilobytes("VmHWM:");
        if (const char* dump = std::getenv("TOLM_PROBE_SMAPS")) {
            QFile map(QStringLiteral("/proc/self/smaps"));
            QFile copy(QString::fromLocal8Bit(dump) + QString::number(getpid()));
            if (map.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly)) {
                copy.write(map.readAll());
            }
        }
        std::string line = "first_frame_ms=" + std::to_string(double(m_firstFrame - m_started) / 1e6) +
                           " page_ms=" + std::to_string(double(m_pageFrame - m_started) / 1e6) +
                           " resident_kb=" + std::to_string(resident) + " peak_kb=" + std::to_string(peak);
        if (m_idleMilliseconds <= 0) {
            appendLine(line);
            finish();
            return;
        }
        QTimer::singleShot(qEnvironmentVariableIntValue("TOLM_PROBE_SETTLE_MS"), this, [this, line] {
            m_idling = true;
            m_idleStart = processFigures();
            QTimer::singleShot(m_idleMilliseconds, this, [this, line] { reportIdle(line); });
        });
    }

    void reportIdle(const std::string& line) {
        std::string paints;
        int total = 0;
        for (auto it = m_idlePaints.cbegin(); it != m_idlePaints.cend(); ++it) {
            paints.append(" ").append(it.key().toStdString()).append(":").append(std::to_string(it.value()));
            total += it.value();
        }
        const IdleFigures end = processFigures();
        appendLine(line + " idle_ticks=" + std::to_string(end.ticks - m_idleStart.ticks) +
                   " idle_child_ticks=" + std::to_string(end.childTicks - m_idleStart.childTicks) +
                   " idle_wake_ups=" + std::to_string(wakeUps(m_idleStart, end)) +
                   " idle_paints=" + std::to_string(total) + " by_class=" + paints);
        finish();
    }

    struct IdleFigures {
        long long ticks = 0;
        long long childTicks = 0;
        // Context switches by thread.
        QHash<QString, long long> switches;
    };

    // The process's processor ticks, its reaped children's, and its threads' context switches (each a
    // wake-up); threads that ended meanwhile are not counted.
    static IdleFigures processFigures() {
        IdleFigures figures;
        QFile stat(QStringLiteral("/proc/self/stat"));
        if (stat.open(QIODevice::ReadOnly)) {
            const QByteArray all = stat.readAll();
            const QList<QByteArray> fields = all.mid(all.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 14) {
                figures.ticks = fields.at(11).toLongLong() + fields.at(12).toLongLong();
                figures.childTicks = fields.at(13).toLongLong() + fields.at(14).toLongLong();
            }
        }
        const QDir tasks(QStringLiteral("/proc/self/task"));
        for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile status(tasks.filePath(task + QStringLiteral("/status")));
            if (status.open(QIODevice::ReadOnly)) {
                for (const QByteArray& line : status.readAll().split('\n')) {
                    if (line.startsWith("voluntary_ctxt_switches:") ||
                        line.startsWith("nonvoluntary_ctxt_switches:")) {
                        figures.switches[task] += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
                    }
                }
            }
        }
        return figures;
    }

    static long long wakeUps(const IdleFigures& start, const IdleFigures& end) {
        long long wakeUps = 0;
        for (auto it = end.switches.cbegin(); it != end.switches.cend(); ++it) {
            wakeUps += it.value() - start.switches.value(it.key(), 0);
        }
        return wakeUps;
    }

    void finish() {
        if (!m_keep) {
            std::fflush(nullptr);
            _exit(0);
        }
    }

    long long m_started;
    QList<QByteArray> m_pageClasses;
    bool m_skip = false;
    int m_idleMilliseconds = 0;
    bool m_keep = false;
    long long m_firstFrame = 0;
    long long m_pageFrame = 0;
    bool m_pagePainted = false;
    bool m_skipSent = false;
    bool m_idling = false;
    QHash<QByteArray, int> m_idlePaints;
    IdleFigures m_idleStart;
};

std::atomic<Probe*> probe{nullptr};

void installProbe() {
    auto* made = new Probe();
    QCoreApplication::instance()->installEventFilter(made);
    probe.store(made);
}

__attribute__((constructor)) void registerProbe() {
    qAddPreRoutine(installProbe);
}

} // namespace

namespace {

// The next definition of an interposed function: the platform plugin loads the X libraries privately, out of
// reach of RTLD_NEXT, so they are asked by name.
template <typename Function> Function next(const char* library, const char* name) {
    void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    return reinterpret_cast<Function>(handle ? dlsym(handle, name) : dlsym(RTLD_NEXT, name));
}

void noteFrame() {
    if (Probe* watching = probe.load(); watching && QCoreApplication::instance() &&
                                        QCoreApplication::instance()->thread() == QThread::currentThread()) {
        watching->frame();
    }
}

} // namespace

// A frame reaches the window as a shared-memory image, or as a plain image or pixmap copy without shared
// memory.
extern "C" xcb_void_cookie_t
xcb_shm_put_image(xcb_connection_t* connection, xcb_drawable_t drawable, xcb_gcontext_t context,
                  uint16_t totalWidth, uint16_t totalHeight, uint16_t sourceX, uint16_t sourceY,
                  uint16_t sourceWidth, uint16_t sourceHeight, int16_t destinationX, int16_t destinationY,
                  uint8_t depth, uint8_t format, uint8_t sendEvent, uint32_t segment, uint32_t offset) {
    using PutImage = xcb_void_cookie_t (*)(xcb_connection_t*, xcb_drawable_t, xcb_gcontext_t, uint16_t,
                                           uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, int16_t, int16_t,
                                           uint8_t, uint8_t, uint8_t, uint32_t, uint32_t);
    static const auto real = next<PutImage>("libxcb-shm.so.0", "xcb_shm_put_image");
    const xcb_void_cookie_t cookie =
        real(connection, drawable, context, totalWidth, totalHeight, sourceX, sourceY, sourceWidth,
             sourceHeight, destinationX, destinationY, depth, format, sendEvent, segment, offset);
    noteFrame();
    return cookie;
}

extern "C" xcb_void_cookie_t xcb_put_image(xcb_connection_t* connection, uint8_t format,
                                           xcb_drawable_t drawable, xcb_gcontext_t context, uint16_t width,
                                           uint16_t height, int16_t destinationX, int16_t destinationY,
                                           uint8_t leftPad, uint8_t depth, uint32_t length,
                                           const uint8_t* data) {
    using PutImage =
        xcb_void_cookie_t (*)(xcb_connection_t*, uint8_t, xcb_drawable_t, xcb_gcontext_t, uint16_t, uint16_t,
                              int16_t, int16_t, uint8_t, uint8_t, uint32_t, const uint8_t*);
    static const auto real = next<PutImage>("libxcb.so.1", "xcb_put_image");
    const xcb_void_cookie_t cookie = real(connection, format, drawable, context, width, height, destinationX,
                                          destinationY, leftPad, depth, length, data);
    noteFrame();
    return cookie;
}

extern "C" xcb_void_cookie_t xcb_copy_area(xcb_connection_t* connection, xcb_drawable_t source,
                                           xcb_drawable_t destination, xcb_gcontext_t context,
                                           int16_t sourceX, int16_t sourceY, int16_t destinationX,
                                           int16_t destinationY, uint16_t width, uint16_t height) {
    using CopyArea = xcb_void_cookie_t (*)(xcb_connection_t*, xcb_drawable_t, xcb_drawable_t, xcb_gcontext_t,
                                           int16_t, int16_t, int16_t, int16_t, uint16_t, uint16_t);
    static const auto real = next<CopyArea>("libxcb.so.1", "xcb_copy_area");
    const xcb_void_cookie_t cookie = real(connection, source, destination, context, sourceX, sourceY,
                                          destinationX, destinationY, width, height);
    noteFrame();
    return cookie;
}
