/*
 * Runs a daemon that keeps system sleep off for one hold at a time and serves clients over a
 * socket. parseOptions() fills Options, main builds the sleep, power, lid, journal and authority
 * objects from it, and one AwakeHelperService ties most of them together behind the socket server.
 * The order in main matters: stop signals are blocked first, the service recovers before the
 * server takes connections, and the idle watch starts once listening has succeeded. The event loop
 * then runs until a stop signal or the service's exit callback ends it.
 */
#include "TolmAwakeHelperKit/AllowedUsersAuthority.h"
#include "TolmAwakeHelperKit/AwakeHelperService.h"
#include "TolmAwakeHelperKit/BootSession.h"
#include "TolmAwakeHelperKit/ClientPolicy.h"
#include "TolmAwakeHelperKit/FixedLidPolicy.h"
#include "TolmAwakeHelperKit/HelperLog.h"
#include "TolmAwakeHelperKit/HelperSocketServer.h"
#include "TolmAwakeHelperKit/HoldJournal.h"
#include "TolmAwakeHelperKit/LogindLidPolicy.h"
#include "TolmAwakeHelperKit/PmsetSleepControl.h"
#include "TolmAwakeHelperKit/PolkitHoldAuthority.h"
#include "TolmAwakeHelperKit/ProcLidState.h"
#include "TolmAwakeHelperKit/SysfsPowerSource.h"
#include "TolmAwakeShared/ProcLidFiles.h"
#include "TolmCore/SystemClock.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSet>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

using namespace tolm;

// The values set here double as the parser's defaults, so an option that is not given leaves its
// field unchanged. The two optionals stay empty unless their option is given, and main reads that
// as "ask the system".
struct Options {
    QString socketPath;
    QString stateDirectory = QStringLiteral("/var/lib/tolm-awake");
    QString sleepTool = QStringLiteral("/usr/libexec/tolm/tolm-sleep-tool");
    QStringList allowedClients;
    // Test stand-ins for the system's answers: what a closed lid does now, and who may hold.
    std::optional<QString> lidAction;
    std::optional<QSet<qint64>> allowedUsers;
    QString powerSupplyDirectory = QStringLiteral("/sys/class/power_supply");
    QString thermalDirectory = QStringLiteral("/sys/class/thermal");
    QString lidDirectory = ProcLidFiles::defaultDirectory;
    QString bootIdFile = QStringLiteral("/proc/sys/kernel/random/boot_id");
    double sleepToolTimeout = 20;
    AwakeHelperTiming timing;
};

bool parseOptions(const QCoreApplication& application, Options& options) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Keeps system sleep off for one hold at a time."));
    parser.addHelpOption();
    const QCommandLineOption socket(QStringLiteral("socket"), QStringLiteral("Listen on this socket path."),
                                    QStringLiteral("path"));
    const QCommandLineOption stateDirectory(QStringLiteral("state-dir"),
                                            QStringLiteral("The journal's folder."), QStringLiteral("dir"),
                                            options.stateDirectory);
    const QCommandLineOption sleepTool(QStringLiteral("sleep-tool"), QStringLiteral("The sleep tool to run."),
                                       QStringLiteral("path"), options.sleepTool);
    const QCommandLineOption allowClient(QStringLiteral("allow-client"),
                                         QStringLiteral("An executable allowed to connect (repeatable)."),
                                         QStringLiteral("path"));
    const QCommandLineOption lidAction(
        QStringLiteral("lid-action"),
        QStringLiteral("What a closed lid does now (suspend or ignore), in place of asking logind."),
        QStringLiteral("action"));
    const QCommandLineOption allowUid(
        QStringLiteral("allow-uid"),
        QStringLiteral("A user who may hold (repeatable), in place of asking the policy kit."),
        QStringLiteral("uid"));
    const QCommandLineOption powerSupply(QStringLiteral("power-supply-dir"),
                                         QStringLiteral("Power supply tree."), QStringLiteral("dir"),
                                         options.powerSupplyDirectory);
    const QCommandLineOption thermal(QStringLiteral("thermal-dir"), QStringLiteral("Thermal zone tree."),
                                     QStringLiteral("dir"), options.thermalDirectory);
    const QCommandLineOption lid(QStringLiteral("lid-dir"), QStringLiteral("Lid switch tree."),
                                 QStringLiteral("dir"), options.lidDirectory);
    const QCommandLineOption bootId(QStringLiteral("boot-id-file"), QStringLiteral("The boot id file."),
                                    QStringLiteral("path"), options.bootIdFile);
    // Short timers, for tests only.
    const QCommandLineOption tickInterval(QStringLiteral("test-tick-interval-ms"), QString(),
                                          QStringLiteral("ms"));
    const QCommandLineOption idleCheck(QStringLiteral("test-idle-check-ms"), QString(), QStringLiteral("ms"));
    const QCommandLineOption idleTimeout(QStringLiteral("test-idle-timeout-ms"), QString(),
                                         QStringLiteral("ms"));
    const QCommandLineOption toolTimeout(QStringLiteral("test-sleep-tool-timeout-ms"), QString(),
                                         QStringLiteral("ms"));
    // The parser stores a copy of each option, so the hidden flag must be set before addOption().
    // The loop changes copies too; the named options still work for lookups below, because the
    // parser finds values by option name.
    for (QCommandLineOption option : {tickInterval, idleCheck, idleTimeout, toolTimeout}) {
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    parser.addOptions({socket, stateDirectory, sleepTool, allowClient, lidAction, allowUid, powerSupply,
                       thermal, lid, bootId});
    // parse() only reports errors, where process() would end the program itself; this way main
    // picks the exit status. It also leaves "--help" to be handled here, and showHelp() does not
    // return.
    if (!parser.parse(application.arguments())) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        return false;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        parser.showHelp(0);
    }
    options.socketPath = parser.value(socket);
    options.stateDirectory = parser.value(stateDirectory);
    options.sleepTool = parser.value(sleepTool);
    options.allowedClients = parser.values(allowClient);
    if (parser.isSet(lidAction)) {
        options.lidAction = parser.value(lidAction);
        if (options.lidAction != QStringLiteral("suspend") && options.lidAction != QStringLiteral("ignore")) {
            std::fprintf(stderr, "--lid-action takes suspend or ignore\n");
            return false;
        }
    }
    if (parser.isSet(allowUid)) {
        // Creates the set before any value is read: an existing set, not its size, is what makes
        // main choose the fixed list of users over the policy kit.
        options.allowedUsers.emplace();
        for (const QString& value : parser.values(allowUid)) {
            bool ok = false;
            const qint64 uid = value.toLongLong(&ok);
            // The largest id taken is 4294967294; the next one, 4294967295, is -1 as a 32-bit user
            // id and stands for "no user" in system calls.
            if (!ok || uid < 0 || uid > 0xFFFFFFFE) {
                std::fprintf(stderr, "--allow-uid takes a numeric user id\n");
                return false;
            }
            options.allowedUsers->insert(uid);
        }
    }
    options.powerSupplyDirectory = parser.value(powerSupply);
    options.thermalDirectory = parser.value(thermal);
    options.lidDirectory = parser.value(lid);
    options.bootIdFile = parser.value(bootId);
    // An option that is not set succeeds and leaves the target at its default. Text that is no
    // number, zero and negative values fail; the target may have been overwritten by then, so the
    // caller must give up on false.
    const auto milliseconds = [&](const QCommandLineOption& option, qint64& target) {
        bool ok = true;
        if (parser.isSet(option)) {
            const qint64 value = parser.value(option).toLongLong(&ok);
            ok = ok && value > 0;
            target = value;
        }
        return ok;
    };
    // This start value, not the one in Options, sets the timeout when the option is absent,
    // because sleepToolTimeout is assigned from it below in either case. The option counts
    // milliseconds and the field seconds: 1500 becomes 1.5.
    qint64 toolMilliseconds = 20000;
    if (!milliseconds(tickInterval, options.timing.tickInterval) ||
        !milliseconds(idleCheck, options.timing.idleCheckInterval) ||
        !milliseconds(idleTimeout, options.timing.idleTimeout) ||
        !milliseconds(toolTimeout, toolMilliseconds)) {
        std::fprintf(stderr, "timer options take a positive number of milliseconds\n");
        return false;
    }
    options.sleepToolTimeout = static_cast<double>(toolMilliseconds) / 1000.0;
    return true;
}

// The listening socket a service manager handed over, if it handed one to this process.
int activatedSocket() {
    const QByteArray pid = qgetenv("LISTEN_PID");
    const QByteArray count = qgetenv("LISTEN_FDS");
    // The values are read first and then removed, so that programs started later do not inherit
    // them and take the sockets for their own.
    qunsetenv("LISTEN_PID");
    qunsetenv("LISTEN_FDS");
    qunsetenv("LISTEN_FDNAMES");
    // The variables may have been meant for another process and merely inherited, so the process
    // id has to match. A count that is missing or not a number reads as 0 and is refused as well.
    if (pid.isEmpty() || pid.toLongLong() != ::getpid() || count.toInt() < 1) {
        return -1;
    }
    // Handed-over descriptors start at 3, right after standard error. If several were passed, the
    // first one is used.
    return 3;
}

} // namespace

int main(int argc, char** argv) {
    // Stop signals are taken from a descriptor on the event loop; they are blocked before any thread starts.
    // Each of them would otherwise end the process with sleep still off.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGUSR1}) {
        sigaddset(&stopSignals, signal);
    }
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a client that has hung up then fails with EPIPE instead of ending the daemon.
    std::signal(SIGPIPE, SIG_IGN);

    qSetMessagePattern(QStringLiteral("%{category}: %{message}"));
    QCoreApplication application(argc, argv);
    Options options;
    if (!parseOptions(application, options)) {
        return 2;
    }

    // These objects are declared before the service and so destroyed after it; whatever it refers
    // to stays valid for its whole life. Keep that order when adding another one.
    PmsetSleepControl sleep(options.sleepTool, options.sleepToolTimeout);
    SysfsPowerSource power(options.powerSupplyDirectory, options.thermalDirectory);
    HoldJournal journal(options.stateDirectory);
    ProcLidState lid(options.lidDirectory);
    std::unique_ptr<LidSwitchPolicy> lidPolicy;
    if (options.lidAction) {
        lidPolicy = std::make_unique<FixedLidPolicy>(*options.lidAction);
    } else {
        lidPolicy = std::make_unique<LogindLidPolicy>();
    }
    std::unique_ptr<HoldAuthorizing> authority;
    if (options.allowedUsers) {
        authority = std::make_unique<AllowedUsersAuthority>(*options.allowedUsers);
    } else {
        authority = std::make_unique<PolkitHoldAuthority>();
    }
    const QString bootSession = BootSession::current(options.bootIdFile);
    // The callback lets the service end the daemon: its status becomes the result of exec() and so
    // the exit status of main.
    AwakeHelperService service(
        sleep, power, journal, lid, *lidPolicy, SystemClock::shared(), SystemClock::shared(), bootSession,
        [](int status) { QCoreApplication::exit(status); }, options.timing);

    // Non-blocking, so that the read loop below can empty the descriptor and stop; close-on-exec,
    // so that started programs do not inherit it. A failure here returns before recover() has been
    // called.
    const int signals = ::signalfd(-1, &stopSignals, SFD_NONBLOCK | SFD_CLOEXEC);
    if (signals < 0) {
        qCCritical(HelperLog::listener(), "could not watch the stop signals");
        return 1;
    }
    bool stopping = false;
    QSocketNotifier signalNotifier(signals, QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &application, [&] {
        signalfd_siginfo info{};
        // One wake-up may cover several signals, so records are read until none is left. The first
        // one shuts the service down; later ones are read and ignored, which keeps shutdown() from
        // running twice through this handler.
        while (::read(signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            if (stopping) {
                continue;
            }
            stopping = true;
            const bool restored = service.shutdown();
            // The exit status tells whoever started the daemon whether shutdown() reported
            // success: 0 if it did, else 1.
            QCoreApplication::exit(restored ? 0 : 1);
        }
    });

    // Runs before the server exists, so no client request can come in between. A stop signal
    // arriving meanwhile stays pending, as it is blocked, and is handled once the event loop runs.
    service.recover();

    HelperSocketServer server(service, ClientPolicy::make(options.allowedClients), *authority);
    QString error;
    const int activated = activatedSocket();
    // A handed-over socket wins over --socket. With neither, the comma expression stores the error
    // text and yields false, so this case takes the same failure path as a listen that did not
    // work.
    const bool listening = activated >= 0 ? server.adopt(activated, &error)
                           : options.socketPath.isEmpty()
                               ? (error = QStringLiteral("no socket was given (--socket PATH)"), false)
                               : server.listen(options.socketPath, &error);
    if (!listening) {
        qCCritical(HelperLog::listener(), "could not listen: %s", qPrintable(error));
        // A resumed hold must not keep sleep off while nobody can reach the daemon.
        service.shutdown();
        return 1;
    }
    // Reached only with a listening socket; the failure path above has already shut the service
    // down and returned.
    service.startIdleWatch();
    qCInfo(HelperLog::listener(), "helper %s ready", qPrintable(AwakeHelperService::helperVersion));
    const int status = application.exec();
    ::close(signals);
    return status;
}
