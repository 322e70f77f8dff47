/*
 * Switches an X display's monitor off and on and asks whether it sleeps, by running an external
 * tool for each request. The switching requests run in the background and their result is dropped,
 * while isAsleep() waits for the output and searches it.
 */
#include "TolmMac/Awake/XDisplayControl.h"

#include "TolmMac/Support/DetachedTask.h"
#include "TolmMac/Support/ProcessRunner.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>

namespace tolm {

XDisplayControl::XDisplayControl(QString tool, QMap<QString, QString> environment)
    : m_tool(std::move(tool))
    , m_environment(std::move(environment)) {}

QMap<QString, QString> XDisplayControl::displayEnvironment() {
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    QMap<QString, QString> environment;
    for (const QString& name : {QStringLiteral("DISPLAY"), QStringLiteral("XAUTHORITY")}) {
        // An unset variable is left out, not stored empty, because the presence of DISPLAY later
        // decides whether the tool is run.
        if (system.contains(name)) {
            environment.insert(name, system.value(name));
        }
    }
    return environment;
}

bool XDisplayControl::reportsMonitorAsleep(const QString& queryOutput) {
    // "Monitor is On" does not match, nor does output without a monitor line; both count as awake.
    static const QRegularExpression asleep(QStringLiteral("Monitor is (Off|in Standby|in Suspend)"));
    return asleep.match(queryOutput).hasMatch();
}

void XDisplayControl::runTool(QStringList arguments) {
    // Checked anew on each request, so a tool installed later is picked up.
    if (!m_environment.contains(QStringLiteral("DISPLAY")) || !QFileInfo(m_tool).isExecutable()) {
        return;
    }
    // A display that cannot be put to sleep stays as it is; the user is not told. The tool runs on while the
    // application does, whatever becomes of this control.
    runDetached(
        QCoreApplication::instance(),
        [tool = m_tool, arguments = std::move(arguments), environment = m_environment]() -> QCoro::Task<> {
            // Only the captured copies are used here, not this, because the control may be
            // destroyed while the tool runs.
            ProcessRunner::Options options;
            options.environment = environment;
            options.timeout = ProcessRunner::Seconds(10);
            co_await ProcessRunner::run(tool, arguments, std::move(options));
        });
}

void XDisplayControl::sleepNow() {
    runTool({QStringLiteral("dpms"), QStringLiteral("force"), QStringLiteral("off")});
}

void XDisplayControl::declareUserActivity(const QString&) {
    runTool({QStringLiteral("dpms"), QStringLiteral("force"), QStringLiteral("on")});
}

QCoro::Task<bool> XDisplayControl::isAsleep() {
    if (!m_environment.contains(QStringLiteral("DISPLAY")) || !QFileInfo(m_tool).isExecutable()) {
        co_return false;
    }
    try {
        ProcessRunner::Options options;
        options.environment = m_environment;
        options.timeout = ProcessRunner::Seconds(5);
        // Built outside the await: g++ 12 cannot take a string literal into a coroutine's temporaries.
        QStringList arguments{QStringLiteral("q")};
        const ProcessResult result = co_await ProcessRunner::run(m_tool, std::move(arguments), options);
        // A failed exit or a timeout gives false even if the text matched, and an exception does
        // the same below: when in doubt, the display counts as awake.
        co_return result.status == 0 && !result.timedOut && reportsMonitorAsleep(result.output);
    } catch (...) {
        co_return false;
    }
}

} // namespace tolm
