#include "TolmMac/Awake/SystemdHelperRegistry.h"

#include "TolmCore/Error.h"
#include "TolmMac/Support/Bundle.h"

#include <QFileInfo>
#include <QProcess>

namespace tolm {

namespace {

struct Run {
    bool started = false;
    bool finished = false;
    int exitCode = -1;
    QString output;
    QString errorOutput;
};

Run runBlocking(const QString& program, const QStringList& arguments, int timeoutMilliseconds) {
    QProcess process;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin:/usr/sbin:/sbin"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    // The policy kit's agent needs the user's session to ask for a password.
    for (const QString& name :
         {QStringLiteral("DISPLAY"), QStringLiteral("XAUTHORITY"), QStringLiteral("WAYLAND_DISPLAY"),
          QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("DBUS_SESSION_BUS_ADDRESS")}) {
        if (system.contains(name)) {
            environment.insert(name, system.value(name));
        }
    }
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments, QIODevice::ReadOnly);
    Run run;
    if (!process.waitForStarted(timeoutMilliseconds)) {
        return run;
    }
    run.started = true;
    if (!process.waitForFinished(timeoutMilliseconds)) {
        process.kill();
        process.waitForFinished(1000);
        return run;
    }
    run.finished = process.exitStatus() == QProcess::NormalExit;
    run.exitCode = run.finished ? process.exitCode() : -1;
    run.output = QString::fromUtf8(process.readAllStandardOutput().left(64 * 1024));
    run.errorOutput = QString::fromUtf8(process.readAllStandardError().left(64 * 1024));
    return run;
}

} // namespace

SystemdHelperRegistry::SystemdHelperRegistry()
    : SystemdHelperRegistry(Options{}) {}

SystemdHelperRegistry::SystemdHelperRegistry(Options options)
    : m_options(std::move(options)) {
    if (m_options.installMarker.isEmpty()) {
        m_options.installMarker = Bundle::settingsFilePath();
    }
}

bool SystemdHelperRegistry::runsFromInstalledCopy() {
    return QFileInfo(m_options.installMarker).isFile();
}

int SystemdHelperRegistry::statusFromIsEnabled(const QString& firstLine) {
    const QString state = firstLine.trimmed();
    if (state == u"enabled" || state == u"enabled-runtime") {
        return static_cast<int>(Status::enabled);
    }
    if (state == u"not-found" || state.isEmpty()) {
        return static_cast<int>(Status::notFound);
    }
    return static_cast<int>(Status::notRegistered);
}

int SystemdHelperRegistry::status() {
    const Run run = runBlocking(
        m_options.systemctl, {QStringLiteral("is-enabled"), QStringLiteral("--"), m_options.units.value(0)},
        m_options.timeoutMilliseconds);
    if (!run.started) {
        return static_cast<int>(Status::notFound);
    }
    if (!run.finished) {
        throw Error(QStringLiteral("systemctl did not answer."));
    }
    return statusFromIsEnabled(run.output.section(u'\n', 0, 0));
}

void SystemdHelperRegistry::registerService() {
    QStringList arguments{m_options.systemctl, QStringLiteral("enable"), QStringLiteral("--now"),
                          QStringLiteral("--")};
    arguments.append(m_options.units);
    // The administrator may take a while to answer the password prompt.
    const Run run = runBlocking(m_options.pkexec, arguments, 120'000);
    if (!run.started) {
        throw Error(QStringLiteral("The policy kit could not be started."));
    }
    if (run.exitCode != 0) {
        const QString reason = run.errorOutput.trimmed().section(u'\n', 0, 0);
        throw Error(reason.isEmpty() ? QStringLiteral("Registration was refused.") : reason);
    }
}

} // namespace tolm
