/*
 * Turns a signed release into a running connector and then controls that connector through child
 * processes. latestRelease() yields the verified payload that install() needs; install() downloads
 * the script, checks its digest and runs it with bash, while the script's lines flow through
 * handleLine() into a ResultBox and the pairing code flows back to its input. start(), stop() and
 * pairAgain() run the installed command line with node and a reduced environment. The operations
 * are coroutines, so latestRelease(), install() and pairAgain() watch the service with a QPointer
 * and throw Cancelled if they need it after it has gone.
 */
#include "TolmMac/Connector/ConnectorService.h"

#include "Platform/SystemInfo.h"
#include "TolmCore/ConnectorManifestVerifier.h"
#include "TolmCore/ConnectorSetupOutput.h"
#include "TolmCore/Error.h"
#include "TolmCore/FileDigest.h"
#include "TolmCore/SemanticVersion.h"
#include "TolmCore/SystemClock.h"
#include "TolmCore/UuidText.h"
#include "TolmMac/Connector/AssistantDetector.h"
#include "TolmMac/Connector/ClaudeAppLauncher.h"
#include "TolmMac/Support/Bundle.h"
#include "TolmMac/Support/HttpTransport.h"
#include "TolmMac/Support/Log.h"
#include "TolmMac/Support/UserFacingError.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tolm {

namespace {

const QString notInstalled = QStringLiteral("The Tolm connector is not installed.");
const QString couldNotStart = QStringLiteral("The connector could not start. Try setting up this Mac again.");
const QString couldNotStop = QStringLiteral("The connector could not stop.");
const QString installFirst = QStringLiteral("Install the connector first.");
const QString tooManyAttempts = QStringLiteral("Too many attempts. Wait a minute, then try again.");
const QString couldNotLink =
    QStringLiteral("This Mac could not be linked. Check your connection and try again.");
const QString couldNotDownload =
    QStringLiteral("Could not download the Tolm connector. Check your connection and try again.");
const QString downloadUnavailable =
    QStringLiteral("The Tolm connector download is unavailable right now. Try again later.");
const QString downloadTooLarge = QStringLiteral("The Tolm connector download was larger than expected.");
const QString unexpectedAddress =
    QStringLiteral("The connector release points to an unexpected address. Nothing was installed.");
const QString checksumMismatch =
    QStringLiteral("The connector download did not match its signed checksum. Nothing was installed.");
const QString bashPath = QStringLiteral("/bin/bash");
const QString scriptName = QStringLiteral("tolm-setup.sh");
const QString updatePolicyOption = QStringLiteral("--update-policy");
const QString startWord = QStringLiteral("start");
const QString stopWord = QStringLiteral("stop");
const QString pairWord = QStringLiteral("pair");
const QString backendOption = QStringLiteral("--backend");
// The whole "PATH" of a connector command, and the tail of the setup script's longer one.
const QString systemPath = QStringLiteral("/usr/bin:/bin:/usr/sbin:/sbin");

QString absolute(const QString& path) {
    return QFileInfo(path).absoluteFilePath();
}

// Takes the error number as an argument because building the message, or a close() before the
// call, may change errno.
[[noreturn]] void throwErrno(int error, const char* call, const QString& path) {
    throw std::system_error(error, std::generic_category(),
                            std::string(call) + " " + QFile::encodeName(path).toStdString());
}

// Refuses to replace anything already at the path, a link included.
void writeNewFile(const QString& path, const QByteArray& bytes) {
    const QByteArray name = QFile::encodeName(path);
    // O_CLOEXEC keeps the descriptor out of programs started meanwhile. Mode 0600 is enough, since
    // bash reads the script as a file and needs no execute permission on it.
    const int descriptor =
        ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        throwErrno(errno, "open", path);
    }
    // write() may take fewer bytes than offered, so each pass continues where the last one
    // stopped: if 4096 of 10000 bytes were taken, the next call starts at offset 4096 with 5904
    // left.
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t count =
            ::write(descriptor, bytes.constData() + written, size_t(bytes.size() - written));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // A count of zero sets no errno, so it is reported as EIO rather than looping without
        // progress. The error is saved before close() can overwrite it.
        if (count <= 0) {
            const int error = count < 0 ? errno : EIO;
            ::close(descriptor);
            throwErrno(error, "write", path);
        }
        written += count;
    }
    // close() can report a write error that came late, so its failure counts as a failed write.
    if (::close(descriptor) != 0) {
        throwErrno(errno, "close", path);
    }
}

// Removes one setup run's folder when the run ends, by whatever path.
class FolderRemoval {
public:
    explicit FolderRemoval(QString folder)
        : m_folder(std::move(folder)) {}
    ~FolderRemoval() { QDir(m_folder).removeRecursively(); }
    // A copy would delete the folder when the first of the two objects ends, while the run still
    // needs it.
    FolderRemoval(const FolderRemoval&) = delete;
    FolderRemoval& operator=(const FolderRemoval&) = delete;

private:
    QString m_folder;
};

// Shared by one setup run's output handler, its start callback and its pairing-code task, each on its own
// thread.
struct ResultBox {
    std::mutex lock;
    std::shared_ptr<RunningProcess> process;
    ConnectorService::PairingCodeProvider codeProvider;
    bool codeRequested = false;
    std::optional<ConnectorSetupResult> result;
    std::exception_ptr codeFailure;
    // Lives on the service's thread while the run lasts; the provider is called there.
    QObject* home = nullptr;
    ProcessRunner::Seconds killAfter{5};
};

// The parameters are taken by value because the coroutine keeps running after the queued call that
// started it has returned; references would then point at destroyed objects.
QCoro::Task<> provideCode(std::shared_ptr<ResultBox> box, std::shared_ptr<RunningProcess> process,
                          ConnectorService::PairingCodeProvider provider) {
    std::exception_ptr failure;
    try {
        const QString code = co_await provider();
        // The line end completes the code for a script that reads one line, and closing the input
        // tells it that nothing more will come.
        process->write(code + u'\n');
        process->closeInput();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    {
        // Stored before the process is stopped, so install() finds the real reason when the run
        // ends and does not report a script that merely broke off.
        const std::lock_guard lock(box->lock);
        box->codeFailure = failure;
    }
    // The script would otherwise wait for its code until the run's time-out.
    if (process->isRunning()) {
        process->stop(box->killAfter);
    }
    process->closeInput();
}

// Moves the request for a code from the calling thread to the thread of `home`. It does nothing
// while the process is unknown, without a provider, or once install() has cleared `home`.
void deliverCode(const std::shared_ptr<ResultBox>& box) {
    // Held until the call is queued: install() clears `home` under the same lock, so the object
    // cannot be destroyed between the check and the use.
    const std::lock_guard lock(box->lock);
    if (!box->process || !box->codeProvider || !box->home) {
        return;
    }
    QMetaObject::invokeMethod(
        box->home,
        [box, process = box->process, provider = box->codeProvider] { provideCode(box, process, provider); },
        Qt::QueuedConnection);
}

// Covers the script that asks for its code before the start callback has run. handleLine() then
// finds no process and only sets `codeRequested`, and the delivery happens here. In the other
// order the flag is still false here and handleLine() delivers, so the code is sent once either
// way.
void attach(const std::shared_ptr<ResultBox>& box, const std::shared_ptr<RunningProcess>& process,
            const ConnectorService::PairingCodeProvider& provider) {
    bool requested = false;
    {
        const std::lock_guard lock(box->lock);
        box->process = process;
        box->codeProvider = provider;
        requested = box->codeRequested;
    }
    if (requested) {
        deliverCode(box);
    }
}

void handleLine(const std::shared_ptr<ResultBox>& box, const ConnectorService::EventHandler& onEvent,
                const QString& line) {
    const ConnectorSetupEvent event = ConnectorSetupOutput::parse(line);
    if (event.isIgnored()) {
        return;
    }
    if (const auto* result = event.as<ConnectorSetupEvent::Result>()) {
        // A later result line replaces an earlier one.
        const std::lock_guard lock(box->lock);
        box->result = result->result;
    } else if (const auto* progress = event.as<ConnectorSetupEvent::Progress>();
               progress && progress->stage == ConnectorSetupStage::pairingCode) {
        bool deliver = false;
        {
            const std::lock_guard lock(box->lock);
            // Reading and setting the flag under one lock makes a repeated pairing stage harmless:
            // the second one finds `codeRequested` true and asks for no second code.
            deliver = !box->codeRequested && box->process;
            box->codeRequested = true;
        }
        if (deliver) {
            deliverCode(box);
        }
    }
    // Called without the lock, so a slow handler does not block the other threads of the run. It
    // runs on the thread that delivers the output.
    if (onEvent) {
        onEvent(event);
    }
}

// Empty pieces are skipped, so "first\r\nlast\n" gives "last"; text without any content gives an
// empty string.
QString lastLine(const QString& text) {
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("[\\r\\n]")), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last();
}

} // namespace

ConnectorService::ConnectorService(AppEnvironment environment, ConnectorPaths paths, HttpTransport& downloads,
                                   const SystemInfo& system, Settings settings, QObject* parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , m_paths(std::move(paths))
    , m_downloads(downloads)
    , m_system(system)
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

QString ConnectorService::machineArchitecture(const SystemInfo& system) {
    return system.isArm64() ? QStringLiteral("arm64") : QStringLiteral("x86_64");
}

// Recognises the script's error by fixed, case-sensitive phrases, so these must stay in step with
// the script's wording. The first match wins, and a time-out outranks the text. A line such as
// "checksum mismatch" gives the checksum sentence, and an empty or unknown line the general one.
QString ConnectorService::bootstrapMessage(const QString& detail, bool timedOut) {
    if (timedOut) {
        return QStringLiteral("Setup took too long. Check your connection and try again.");
    }
    if (detail.contains(QLatin1String("Apple silicon"))) {
        return QStringLiteral("The Tolm connector needs a Mac with Apple silicon.");
    }
    if (detail.contains(QLatin1String("macOS 14"))) {
        return QStringLiteral("The Tolm connector needs macOS 14 or later.");
    }
    if (detail.contains(QLatin1String("checksum")) || detail.contains(QLatin1String("size did not match"))) {
        return QStringLiteral("The download did not match its signed checksum. Nothing was installed.");
    }
    return QStringLiteral("Setup did not finish. Try again.");
}

QCoro::Task<QByteArray> ConnectorService::download(QUrl address, qint64 limit) {
    HttpRequest request;
    request.url = std::move(address);
    request.setHeader("User-Agent", "tolm-mac/" + Bundle::shortVersion().toUtf8());
    request.idleTimeoutMilliseconds = m_settings.timing.downloadIdleMilliseconds;
    request.totalTimeoutMilliseconds = m_settings.timing.downloadTotalMilliseconds;
    request.maxResponseBytes = limit;
    // A redirect comes back as the reply itself, so the body is always the requested host's.
    request.redirects = HttpRequest::Redirects::none;
    HttpResponse response;
    try {
        response = co_await m_downloads.send(std::move(request));
    } catch (const HttpTransportError& error) {
        // A lost connection, a time-out and a cancelled transfer leave the switch and share the
        // sentence below it.
        switch (error.kind()) {
        case HttpTransportError::Kind::tooLarge:
            throw UserFacingError(downloadTooLarge);
        case HttpTransportError::Kind::redirectRefused:
            throw UserFacingError(downloadUnavailable);
        case HttpTransportError::Kind::connection:
        case HttpTransportError::Kind::timedOut:
        case HttpTransportError::Kind::cancelled:
            break;
        }
        throw UserFacingError(couldNotDownload);
    }
    // Any other status is refused, other successes and redirects included: a 302 is not followed
    // and ends here as unavailable.
    if (response.status != 200) {
        throw UserFacingError(downloadUnavailable);
    }
    // Checked again on the received body, so the limit holds whatever the transport did with it. A
    // body of exactly `limit` bytes passes.
    if (response.body.size() > limit) {
        throw UserFacingError(downloadTooLarge);
    }
    co_return response.body;
}

QCoro::Task<ConnectorSetupPayload> ConnectorService::latestRelease() {
    QPointer self(this);
    const ConnectorReleaseChannel channel = m_settings.channel;
    const QByteArray envelope = co_await download(channel.manifestURL(), releaseFileLimit);
    if (!self) {
        throw Cancelled();
    }
    // Verification comes first and throws on refusal, so the system requirements below are read
    // from a verified payload only.
    ConnectorSetupPayload payload = ConnectorManifestVerifier::verify(envelope, channel.release());
    const OperatingSystemVersion running = m_system.operatingSystemVersion();
    if (!ConnectorManifestVerifier::supportsThisMac(
            payload, machineArchitecture(m_system),
            SemanticVersion{running.major, running.minor, running.patch})) {
        throw UserFacingError(QStringLiteral("The Tolm connector needs a Mac with Apple silicon and macOS ") +
                              payload.minimumMacOS + QStringLiteral(" or later."));
    }
    co_return payload;
}

QString ConnectorService::privateTemporaryFolder() const {
    const QString folder = QDir(m_settings.temporaryFolder)
                               .filePath(QStringLiteral("tolm-setup-") + UuidText::createUppercase());
    // mkdir() fails when anything already has this name, so the folder is new and starts empty.
    // The mode is set at creation, which leaves no moment with wider permissions.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0) {
        throwErrno(errno, "mkdir", folder);
    }
    return folder;
}

QCoro::Task<ConnectorSetupResult>
ConnectorService::install(ConnectorSetupPayload release, AssistantInstalls assistants, bool automaticUpdates,
                          PairingCodeProvider pairingCode, EventHandler onEvent,
                          std::stop_token cancellation) {
    QPointer self(this);
    if (cancellation.stop_requested()) {
        throw Cancelled();
    }
    const QString folder = privateTemporaryFolder();
    // Created right after the folder, so the throws below, such as a refused address or a wrong
    // digest, still remove it.
    const FolderRemoval removal(folder);

    const auto address = m_settings.channel.downloadAddress(release.bootstrap.url);
    if (!address) {
        throw UserFacingError(unexpectedAddress);
    }
    const QByteArray script = co_await download(*address, setupScriptLimit);
    if (!self || cancellation.stop_requested()) {
        throw Cancelled();
    }
    const QString scriptPath = QDir(folder).filePath(scriptName);
    writeNewFile(scriptPath, script);
    // Hashes the file on disk rather than the bytes in memory, so a fault in writing is caught too
    // before bash gets the path.
    if (FileDigest::sha256(scriptPath) != release.bootstrap.sha256) {
        throw UserFacingError(checksumMismatch);
    }

    auto box = std::make_shared<ResultBox>();
    // Belongs to this coroutine and gives queued calls a target on its thread. Qt drops calls
    // still queued for an object when it is destroyed, so no code is asked for after the run has
    // ended.
    QObject home;
    box->home = &home;
    box->killAfter = m_settings.timing.killAfter;

    ProcessRunner::Options options;
    options.environment = setupEnvironment(assistants);
    options.directory = folder;
    options.timeout = m_settings.timing.setup;
    // The code is written long after the start, when the script reaches its pairing stage, so the
    // input has to stay open until provideCode() closes it.
    options.keepInputOpen = true;
    options.killAfter = m_settings.timing.killAfter;
    options.pipeGrace = m_settings.timing.pipeGrace;
    options.onLine = [box, onEvent = std::move(onEvent)](const QString& line) {
        handleLine(box, onEvent, line);
    };
    options.started = [box,
                       pairingCode = std::move(pairingCode)](const std::shared_ptr<RunningProcess>& process) {
        attach(box, process, pairingCode);
    };
    options.cancellation = cancellation;
    QStringList arguments(scriptPath);
    arguments << backendOption << connectorBackend() << updatePolicyOption
              << (automaticUpdates ? QStringLiteral("automatic") : QStringLiteral("manual"));

    // The exception is kept instead of leaving at once, because `home` must first be cleared under
    // the lock while the callbacks may still be using the box.
    std::exception_ptr startFailure;
    ProcessResult run;
    try {
        run = co_await ProcessRunner::run(bashPath, std::move(arguments), std::move(options));
    } catch (...) {
        startFailure = std::current_exception();
    }
    std::optional<ConnectorSetupResult> result;
    std::exception_ptr codeFailure;
    {
        const std::lock_guard lock(box->lock);
        // From here deliverCode() finds no target, so a late line or start callback cannot reach
        // the local object.
        box->home = nullptr;
        result = box->result;
        codeFailure = box->codeFailure;
    }
    if (startFailure) {
        std::rethrow_exception(startFailure);
    }
    // A result outranks a cancellation, a failed code request and a vanished service, because the
    // script has already reported its outcome. Only a run that itself threw comes before it.
    if (result) {
        co_return *result;
    }
    if (!self || cancellation.stop_requested()) {
        throw Cancelled();
    }
    if (codeFailure) {
        std::rethrow_exception(codeFailure);
    }
    // Nothing explained the missing result, so the script's last error line is the remaining clue
    // for the user's sentence; the log gets the status alone.
    qCCritical(Log::connector(), "setup ended without a result, status %d", run.status);
    throw UserFacingError(bootstrapMessage(lastLine(run.errorOutput), run.timedOut));
}

QString ConnectorService::connectorBackend() const {
    return m_environment.connectorBackend();
}

ConnectorService::Environment ConnectorService::baseEnvironment() const {
    // Built from nothing rather than by trimming the application's environment, so a new variable
    // reaches the connector only when it is added here.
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
    // Replaces the base "PATH". The assistants' folders come first, so a tool found there wins
    // over one of the same name in a system folder.
    environment.insert(QStringLiteral("PATH"),
                       (AssistantDetector::searchFolders(m_paths.home()) << systemPath).join(u':'));

    // A missing entry gives a default AssistantInstall without an executable, and then the
    // variable is left unset.
    const AssistantInstall claude = assistants.value(AssistantProvider::claude);
    if (claude.executable) {
        std::optional<QString> program = claude.executable;
        // A tool inside the desktop application sits in a folder that changes with updates, so the
        // connector gets the launcher's fixed path. If the launcher cannot be written, the
        // detected path is used and setup goes on.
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

// Puts the connector's script before the words, so "stop" runs as node, the script's absolute
// path, then "stop". Both files are checked first, which gives a clear sentence instead of a
// failed process start.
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
    // A connector that is not installed throws from cli() with its own sentence; this one stands
    // for a command that ran and failed.
    const ProcessResult result = co_await cli(QStringList(stopWord), m_settings.timing.command);
    if (result.status != 0) {
        throw UserFacingError(couldNotStop);
    }
}

QCoro::Task<> ConnectorService::startIgnoringOutcome() {
    try {
        co_await cli(QStringList(startWord), m_settings.timing.command);
    } catch (const std::exception&) {
        // Only the failure that came before it is reported.
    }
}

QCoro::Task<std::optional<QString>> ConnectorService::pairAgain(PairingCodeProvider pairingCode) {
    QPointer self(this);
    if (!AssistantDetector::isRunnable(m_paths.node())) {
        throw UserFacingError(installFirst);
    }
    try {
        co_await cli(QStringList(stopWord), m_settings.timing.command);
    } catch (const std::exception&) {
        // A connector that would not stop is paired all the same; the pairing says how it went.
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
        // Kept for later because C++ does not allow co_await inside a catch block, and the
        // connector has to be started again before the error is passed on.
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
    // The pairing command gets its code as soon as it starts, unlike the setup script, which asks
    // for it. Passing it through the input keeps it out of the argument list, which other
    // processes can see.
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
    // Comes before the outcome is examined, so a failed run, a refused code and a success all
    // leave the connector started again.
    co_await startIgnoringOutcome();
    if (failure) {
        std::rethrow_exception(failure);
    }
    if (!self) {
        throw Cancelled();
    }

    // `result` has a value here: the run either filled it or left `failure`, which was rethrown
    // above.
    if (result->status == 0) {
        co_return ConnectorSetupOutput::approvalNumber(result->output);
    }
    // The connector was started again above; a second start would only race the first.
    const QString sentence = result->output.contains(u"Too many") ? tooManyAttempts : couldNotLink;
    throw UserFacingError(sentence);
}

} // namespace tolm
