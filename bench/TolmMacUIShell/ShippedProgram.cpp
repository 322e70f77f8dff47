#include "ShippedProgram.h"

#include "TolmCore/SystemClock.h"
#include "TolmMac/App/ModelPreferences.h"
#include "TolmMac/App/PreferencesStore.h"
#include "TolmMac/Auth/AbsenceNotedSessionStore.h"
#include "TolmMac/Auth/AuthService.h"
#include "TolmMac/Auth/KeychainStore.h"
#include "TolmMac/Auth/StoredSession.h"
#include "devservice/DevService.h"
#include "devservice/MacStandIn.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <ctime>
#include <sys/types.h>
#include <unistd.h>

namespace {

// The monotonic clock is shared by the processes of one machine, so a reading taken here can be
// compared with one taken in the child. Wall-clock adjustments do not move it. For example, 5 s
// and 20 ns give 5,000,000,020.
long long monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

// The program measured: this build's, or another build's named by TOLM_BENCH_PROGRAM (to compare two).
QString shippedProgram() {
    const QString other = qEnvironmentVariable("TOLM_BENCH_PROGRAM");
    return other.isEmpty() ? QStringLiteral(TOLM_SHIPPED_PROGRAM) : other;
}

// The settings are read from beside the measured program, so with TOLM_BENCH_PROGRAM set they are
// that build's settings. A missing or unparsable file gives an empty object, which signIn then
// refuses. At most 64 KB is read; a longer file would be cut off and fail to parse.
QJsonObject programSettings() {
    QFile file(QFileInfo(shippedProgram()).dir().filePath(QStringLiteral("TolmMac.settings.json")));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(file.read(64 * 1024)).object();
}

// Waits in the event loop, serving the stand-in meanwhile.
void serve(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Reads space-separated name=value fields: "first_frame_ms=12.5 page_ms=40" gives two figures. A
// field with no name, no equals sign or a value that is not a number is dropped without a message,
// so callers must expect names to be absent.
ShippedProgram::Figures parsed(const QByteArray& line) {
    ShippedProgram::Figures figures;
    for (const QByteArray& field : line.trimmed().split(' ')) {
        const qsizetype equals = field.indexOf('=');
        bool number = false;
        const double value = field.mid(equals + 1).toDouble(&number);
        if (equals > 0 && number) {
            figures[field.left(equals).toStdString()] = value;
        }
    }
    return figures;
}

// Field 14 and on of /proc/PID/stat, after the command's closing parenthesis.
QList<QByteArray> statFields(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray stat = file.readAll();
    // The command name may itself hold spaces and parentheses, so the split starts after the last
    // one. Skipping ") " makes the state, field 3, the first element; field n of the file is then
    // at index n - 3.
    return stat.mid(stat.lastIndexOf(')') + 2).split(' ');
}

// The context switches of each of the process's threads, by thread id: each is a wake-up of that thread.
QHash<QString, double> contextSwitches(qint64 pid) {
    QHash<QString, double> switches;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task + QStringLiteral("/status")));
        // A thread can end between the listing and this read; it is then left out.
        if (!status.open(QIODevice::ReadOnly)) {
            continue;
        }
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:") ||
                line.startsWith("nonvoluntary_ctxt_switches:")) {
                // Both kinds of switch are summed under one thread id, so 5 voluntary and 2
                // nonvoluntary give 7.
                switches[task] += line.mid(line.indexOf(':') + 1).trimmed().toDouble();
            }
        }
    }
    return switches;
}

// Wake-ups between two readings, over the threads alive at the second (a thread that ended meanwhile is
// not counted).
double wakeUpsBetween(const QHash<QString, double>& before, const QHash<QString, double>& after) {
    double wakeUps = 0;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        // A thread that is new since the first reading starts from 0, so its whole count is
        // included. With thread 10 going from 5 to 8 and a new thread 11 at 4, the result is 3 + 4
        // = 7.
        wakeUps += it.value() - before.value(it.key(), 0);
    }
    return wakeUps;
}

// The kernel lists children under the thread that created them, so the lists of all threads are
// joined to get those of the process. Grandchildren are not included.
QSet<QByteArray> children(qint64 pid) {
    QSet<QByteArray> found;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task + QStringLiteral("/children")));
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray& child : file.readAll().simplified().split(' ')) {
                // Splitting an empty list still yields one empty item, which must not count as a
                // child.
                if (!child.isEmpty()) {
                    found.insert(child);
                }
            }
        }
    }
    return found;
}

} // namespace

ShippedProgram::ShippedProgram() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        m_unusable = QStringLiteral("no X display: run under xvfb-run (scripts/bench-start)");
    } else if (!QFileInfo::exists(QStringLiteral(TOLM_START_PROBE))) {
        m_unusable = QStringLiteral("the start probe is not built");
    }
    m_home = m_scratch.filePath(QStringLiteral("home"));
    QDir().mkpath(m_home);
    QDir().mkpath(m_scratch.filePath(QStringLiteral("runtime")));
    // The XDG base directory rules require the runtime directory to be accessible to its owner
    // alone.
    QFile::setPermissions(m_scratch.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

ShippedProgram::~ShippedProgram() = default;

QProcessEnvironment ShippedProgram::environment(const QString& output) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The benchmark itself draws off screen; the programs it starts draw on the display.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // These paths must agree with the ones signIn sets for this process, or the program would not
    // find the preferences written for it. What is not overridden, DISPLAY among it, is inherited.
    environment.insert(QStringLiteral("HOME"), m_home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), m_home + QStringLiteral("/.local/state"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_scratch.filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TOLM_START_PROBE));
    environment.insert(QStringLiteral("TOLM_PROBE_OUT"), output);
    return environment;
}

// Returns false with the reason in m_unusable on failure. The start benchmark ignores the result
// and checks unusable() instead, so each failing path has to set the reason.
bool ShippedProgram::signIn() {
    const QJsonObject settings = programSettings();
    const QUrl origin(settings.value(QStringLiteral("TolmDevelopmentAPIOrigin")).toString());
    if (settings.value(QStringLiteral("TolmEnvironment")).toString() != QStringLiteral("development") ||
        origin.host() != QStringLiteral("127.0.0.1") || origin.port() <= 0) {
        m_unusable =
            QStringLiteral("the program is not built for the stand-in on 127.0.0.1 (scripts/bench-start)");
        return false;
    }
    // The service is started once and kept for later calls, since the port can be bound only once.
    // A failed start drops it, so that a later call tries again.
    if (!m_service) {
        m_service = std::make_unique<tolm::devservice::DevService>(tolm::SystemClock::shared());
        m_service->macs().setDefaultAccount(tolm::devservice::MacStandIn::demoAccount());
        if (!m_service->start(quint16(origin.port()))) {
            m_unusable = QStringLiteral("the stand-in cannot listen on %1").arg(origin.port());
            m_service.reset();
            return false;
        }
    }
    const QString userId = m_service->auth().seedUser(tolm::devservice::StandInUser{
        {}, QStringLiteral("ada@example.com"), QStringLiteral("Ada Lovelace"), {}, {}, {}, {}});
    const auto tokens = m_service->auth().issueSession(userId);
    tolm::StoredSession session;
    session.accessToken = tokens.accessToken;
    session.refreshToken = tokens.refreshToken;
    // The expiry comes in seconds and is passed on multiplied by 1000, as milliseconds.
    session.expiresAt = tolm::StoredSession::referenceSeconds(tokens.expiresAtSeconds * 1000);
    session.user = tolm::AuthUser{userId, QStringLiteral("ada@example.com"), std::nullopt, std::nullopt};

    // The program's own keyring entry and preferences file, written as the program writes them.
    qputenv("HOME", m_home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (m_home + QStringLiteral("/.config")).toUtf8());
    const QString name = QCoreApplication::applicationName();
    // The name is changed only while the default file paths are worked out, so that they match the
    // program's own, and is put back before anything is written.
    QCoreApplication::setApplicationName(QStringLiteral("Tolm for Mac"));
    tolm::PreferencesStore preferences(tolm::PreferencesStore::defaultFile());
    const QString account = tolm::AuthService::keychainAccount(tolm::AppEnvironment::Kind::development);
    const QString note = tolm::AbsenceNotedSessionStore::defaultNoteFile(account);
    QCoreApplication::setApplicationName(name);
    preferences.setValue(tolm::ModelPreferences::onboardingCompleteKey, true);

    tolm::KeychainStore keychain(tolm::AuthService::keychainService(), account);
    // The session is written through the wrapper that is given the note file, not straight to the
    // keychain, so that the note of an absent session can be kept in step with the entry.
    tolm::AbsenceNotedSessionStore store(keychain, note);
    bool stored = false;
    QEventLoop loop;
    // The coroutine takes what it needs as parameters, not captures: the lambda object is gone
    // after this statement, while the coroutine may still be suspended. The references stay valid
    // because the loop below keeps this function's locals alive.
    [](tolm::SessionStoring& store, QByteArray blob, bool& stored, QEventLoop& loop) -> QCoro::Task<> {
        try {
            co_await store.write(std::move(blob));
            stored = true;
        } catch (const std::exception&) {
            // `stored` stays false and the run says why below.
        }
        loop.quit();
    }(store, session.encode(), stored, loop);
    // A write that finished without suspending has already called quit, which has no effect on a
    // loop not yet running; entering the loop then would wait for ever.
    if (!stored) {
        loop.exec();
    }
    if (!stored) {
        m_unusable = QStringLiteral("the session cannot be stored: no secret service on the session bus");
    }
    return stored;
}

void ShippedProgram::signOut() {
    tolm::KeychainStore keychain(tolm::AuthService::keychainService(),
                                 tolm::AuthService::keychainAccount(tolm::AppEnvironment::Kind::development));
    QEventLoop loop;
    bool done = false;
    // As in signIn, the state is passed as parameters so that it outlives the lambda object, and
    // the loop is entered only if the removal is still under way.
    [](tolm::KeychainStore& keychain, bool& done, QEventLoop& loop) -> QCoro::Task<> {
        co_await keychain.remove();
        done = true;
        loop.quit();
    }(keychain, done, loop);
    if (!done) {
        loop.exec();
    }
}

ShippedProgram::Figures ShippedProgram::run(const QString& program, QProcessEnvironment environment,
                                            const QString& output) {
    // With the old file gone, a run that writes nothing yields no figures instead of earlier ones.
    QFile::remove(output);
    QProcess process;
    process.setProgram(program);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // The stamp is taken before the process exists, so times counted from it include creating and
    // loading the process. The environment is a copy, so the stamp stays with this run.
    const long long started = monotonicNanoseconds();
    environment.insert(QStringLiteral("TOLM_PROBE_STARTED_NS"), QString::number(started));
    process.setProcessEnvironment(environment);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // A program that cannot be started reports an error but never finishes, so both signals end
    // the wait. The timer limits it to 60 s.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
    process.start();
    loop.exec();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    QFile file(output);
    if (!file.open(QIODevice::ReadOnly)) {
        // Empty figures read as 0 in the benchmark, which leaves that pair out of its medians.
        return {};
    }
    return parsed(file.readAll());
}

ShippedProgram::Figures ShippedProgram::bare() {
    // One counter serves the three kinds of run, so a first pair writes bare-1.txt and
    // shipped-2.txt.
    const QString output = m_scratch.filePath(QStringLiteral("bare-%1.txt").arg(++m_run));
    return run(QStringLiteral(TOLM_BARE_WINDOW_START), environment(output), output);
}

ShippedProgram::Figures ShippedProgram::shipped(const QString& pageClasses) {
    const QString output = m_scratch.filePath(QStringLiteral("shipped-%1.txt").arg(++m_run));
    QProcessEnvironment probe = environment(output);
    probe.insert(QStringLiteral("TOLM_PROBE_PAGE"), pageClasses);
    probe.insert(QStringLiteral("TOLM_PROBE_SKIP"), QStringLiteral("1"));
    return run(shippedProgram(), probe, output);
}

ShippedProgram::Idle ShippedProgram::idle(const QString& pageClasses, int seconds) {
    const QString output = m_scratch.filePath(QStringLiteral("idle-%1.txt").arg(++m_run));
    QFile::remove(output);
    QProcessEnvironment probe = environment(output);
    probe.insert(QStringLiteral("TOLM_PROBE_PAGE"), pageClasses);
    probe.insert(QStringLiteral("TOLM_PROBE_SKIP"), QStringLiteral("1"));
    // The probe counts paints over the measured span, from a few seconds after the page.
    const int settleMilliseconds = 3000;
    probe.insert(QStringLiteral("TOLM_PROBE_SETTLE_MS"), QString::number(settleMilliseconds));
    probe.insert(QStringLiteral("TOLM_PROBE_IDLE_MS"), QString::number(seconds * 1000));
    probe.insert(QStringLiteral("TOLM_PROBE_STARTED_NS"), QString::number(monotonicNanoseconds()));
    QProcess process;
    process.setProgram(shippedProgram());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setProcessEnvironment(probe);
    process.start();
    if (!process.waitForStarted()) {
        return {};
    }
    const qint64 pid = process.processId();
    // The page is up once the probe's file exists; the program then settles for a moment.
    QElapsedTimer waited;
    waited.start();
    serve(2000);
    serve(settleMilliseconds);
    const QList<QByteArray> before = statFields(pid);
    const QHash<QString, double> switchesBefore = contextSwitches(pid);
    // Children are gathered in one set over the whole span, so one that ends before the last
    // reading still counts. Those already present at the start are subtracted at the end.
    QSet<QByteArray> seen = children(pid);
    const QSet<QByteArray> atStart = seen;
    QElapsedTimer span;
    span.start();
    while (span.elapsed() < qint64(seconds) * 1000) {
        serve(20);
        seen.unite(children(pid));
    }
    const QList<QByteArray> after = statFields(pid);
    const QHash<QString, double> switchesAfter = contextSwitches(pid);
    Idle idle;
    // utime, stime, cutime, cstime are fields 14 to 17, here 11 to 14 counted from 0 after the state field.
    if (before.size() > 14 && after.size() > 14) {
        // User and system time are added and the first reading subtracted: 10 + 5 ticks before and
        // 12 + 6 after give 3. If the process was gone at either reading, the list is empty and
        // this step is skipped.
        idle.processorTicks = after.at(11).toDouble() + after.at(12).toDouble() - before.at(11).toDouble() -
                              before.at(12).toDouble();
        idle.childProcessorTicks = after.at(13).toDouble() + after.at(14).toDouble() -
                                   before.at(13).toDouble() - before.at(14).toDouble();
    }
    idle.wakeUps = wakeUpsBetween(switchesBefore, switchesAfter);
    idle.childProcesses = int((seen - atStart).size());
    process.waitForFinished(30'000);
    QFile file(output);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray line = file.readAll();
        const Figures figures = parsed(line);
        const auto paints = figures.find("idle_paints");
        idle.paints = paints == figures.end() ? 0 : paints->second;
        // The program's own account of the span, where it gave one.
        if (const auto ticks = figures.find("idle_ticks"); ticks != figures.end()) {
            // The three figures must come together: at() throws if idle_ticks is there without the
            // other two.
            idle.processorTicks = ticks->second;
            idle.childProcessorTicks = figures.at("idle_child_ticks");
            idle.wakeUps = figures.at("idle_wake_ups");
        }
        // The class list is text, so parsed() drops it and it is cut from the raw line. It must
        // come last, as everything after the 9 characters of "by_class=" is taken.
        const qsizetype at = line.indexOf("by_class=");
        idle.paintsByClass = at < 0 ? std::string() : line.mid(at + 9).trimmed().toStdString();
    }
    return idle;
}
