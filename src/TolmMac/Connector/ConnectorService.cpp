#include "TolmMac/Connector/ConnectorService.h"

#include "TolmCore/ConnectorSetupOutput.h"
#include "TolmCore/Error.h"
#include "TolmCore/SystemClock.h"
#include "TolmMac/Connector/AssistantDetector.h"
#include "TolmMac/Connector/ClaudeAppLauncher.h"
#include "TolmMac/Support/Log.h"
#include "TolmMac/Support/UserFacingError.h"

#include <QFileInfo>
#include <QPointer>
#include <QProcessEnvironment>

#include <exception>

namespace tolm {

namespace {

const QString notInstalled = QStringLiteral("The Tolm connector is not installed.");
const QString couldNotStart = QStringLiteral("The connector could not start. Try setting up this Mac again.");
const QString couldNotStop = QStringLiteral("The connector could not stop.");
const QString installFirst = QStringLiteral("Install the connector first.");
const QString tooManyAttempts = QStringLiteral("Too many attempts. Wait a minute, then try again.");
const QString couldNotLink =
    QStringLiteral("This Mac could not be linked. Check your connection and try again.");
const QString startWord = QStringLiteral("start");
const QString stopWord = QStringLiteral("stop");
const QString pairWord = QStringLiteral("pair");
const QString backendOption = QStringLiteral("--backend");
const QString systemPath = QStringLiteral("/usr/bin:/bin:/usr/sbin:/sbin");

QString absolute(const QString& path) {
    return QFileInfo(path).absoluteFilePath();
}

} // namespace

ConnectorService::ConnectorService(AppEnvironment environment, ConnectorPaths paths, Settings settings,
                                   QObject* parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , m_paths(std::move(paths))
    , m_settings(std::move(settings)) {}

ConnectorService::Environment ConnectorService::systemEnvironment() {
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    Environment environment;
    for (const QString& name : system.keys()) {
        environment.insert(name, system.value(name));
    }
    return environment;
}

ConnectorLocalState ConnectorService::readState() const {
    return ConnectorLocalState::read(m_paths, SystemClock::shared());
}

QString ConnectorService::connectorBackend() const {
    if (m_environment.connectorBackendOverride) {
        return *m_environment.connectorBackendOverride;
    }
    QString origin = m_environment.apiBaseURL.toString();
    if (origin.endsWith(u'/')) {
        origin.chop(1);
    }
    return origin;
}

ConnectorService::Environment ConnectorService::baseEnvironment() const {
    Environment environment{
        {QStringLiteral("HOME"), m_paths.home()},
        {QStringLiteral("PATH"), systemPath},
        {QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8")},
    };
    for (const QString& name : {QStringLiteral("USER"), QStringLiteral("LOGNAME"), QStringLiteral("TMPDIR"),
                                QStringLiteral("SHELL")}) {
        const auto value = m_settings.applicationEnvironment.constFind(name);
        if (value != m_settings.applicationEnvironment.constEnd()) {
            environment.insert(name, *value);
        }
    }
    return environment;
}

ConnectorService::Environment ConnectorService::setupEnvironment(const AssistantInstalls& assistants) const {
    Environment environment = baseEnvironment();
    environment.insert(QStringLiteral("PATH"),
                       (AssistantDetector::searchFolders(m_paths.home()) +
                        QStringList{QStringLiteral("/usr/bin"), QStringLiteral("/bin"),
                                    QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")})
                           .join(u':'));

    const AssistantInstall claude = assistants.value(AssistantProvider::claude);
    if (claude.executable) {
        std::optional<QString> program = claude.executable;
        if (claude.bundledIn) {
            if (const auto launcher = claudeAppLauncher()) {
                program = launcher;
            }
        }
        environment.insert(QStringLiteral("TOLM_CLAUDE_BIN"), *program);
    }
    const AssistantInstall codex = assistants.value(AssistantProvider::codex);
    if (codex.executable) {
        environment.insert(QStringLiteral("TOLM_CODEX_BIN"), *codex.executable);
    }
    return environment;
}

std::optional<QString> ConnectorService::claudeAppLauncher() const {
    try {
        return ClaudeAppLauncher::install(
            ConnectorPaths::underHome(m_paths.home(),
                                      QStringLiteral("Library/Application Support/Claude/claude-code")),
            ConnectorPaths::underHome(m_paths.home(),
                                      QStringLiteral("Library/Application Support/Tolm for Mac/bin")));
    } catch (const std::exception& error) {
        qCCritical(Log::connector(), "the Claude app launcher could not be written: %s", error.what());
        return std::nullopt;
    }
}

ProcessRunner::Options ConnectorService::commandOptions(Seconds timeout) const {
    ProcessRunner::Options options;
    options.environment = baseEnvironment();
    options.timeout = timeout;
    options.killAfter = m_settings.timing.killAfter;
    options.pipeGrace = m_settings.timing.pipeGrace;
    return options;
}

QCoro::Task<ProcessResult> ConnectorService::cli(QStringList words, Seconds timeout) {
    if (!AssistantDetector::isRunnable(m_paths.node()) || !QFileInfo::exists(m_paths.cli())) {
        throw UserFacingError(notInstalled);
    }
    QStringList arguments = words;
    arguments.prepend(absolute(m_paths.cli()));
    ProcessRunner::Options options = commandOptions(timeout);
    co_return co_await ProcessRunner::run(m_paths.node(), std::move(arguments), std::move(options));
}

QCoro::Task<> ConnectorService::start() {
    const ProcessResult result = co_await cli(QStringList(startWord), m_settings.timing.command);
    if (result.status != 0) {
        throw UserFacingError(couldNotStart);
    }
}

QCoro::Task<> ConnectorService::stop() {
    const ProcessResult result = co_await cli(QStringList(stopWord), m_settings.timing.command);
    if (result.status != 0) {
        throw UserFacingError(couldNotStop);
    }
}

QCoro::Task<> ConnectorService::startIgnoringOutcome() {
    try {
        co_await cli(QStringList(startWord), m_settings.timing.command);
    } catch (...) {
    }
}

QCoro::Task<std::optional<QString>> ConnectorService::pairAgain(PairingCodeProvider pairingCode) {
    QPointer self(this);
    if (!AssistantDetector::isRunnable(m_paths.node())) {
        throw UserFacingError(installFirst);
    }
    try {
        co_await cli(QStringList(stopWord), m_settings.timing.command);
    } catch (...) {
    }
    if (!self) {
        throw Cancelled();
    }

    // From here every path starts the connector again before it ends.
    std::exception_ptr failure;
    QString code;
    try {
        code = co_await pairingCode();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        throw Cancelled();
    }
    if (failure) {
        co_await startIgnoringOutcome();
        std::rethrow_exception(failure);
    }

    ProcessRunner::Options options = commandOptions(m_settings.timing.pairing);
    options.keepInputOpen = true;
    options.started = [code](const std::shared_ptr<RunningProcess>& process) {
        process->write(code + u'\n');
        process->closeInput();
    };
    QStringList arguments(absolute(m_paths.cli()));
    arguments << pairWord << backendOption << connectorBackend();
    std::optional<ProcessResult> result;
    try {
        result = co_await ProcessRunner::run(m_paths.node(), std::move(arguments), std::move(options));
    } catch (...) {
        failure = std::current_exception();
    }
    code.clear();
    if (!self) {
        throw Cancelled();
    }
    co_await startIgnoringOutcome();
    if (failure) {
        std::rethrow_exception(failure);
    }
    if (!self) {
        throw Cancelled();
    }

    if (result->status == 0) {
        co_return ConnectorSetupOutput::approvalNumber(result->output);
    }
    const QString sentence = result->output.contains(u"Too many") ? tooManyAttempts : couldNotLink;
    co_await startIgnoringOutcome();
    throw UserFacingError(sentence);
}

} // namespace tolm
