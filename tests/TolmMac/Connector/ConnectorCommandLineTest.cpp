/*
 * Checks how the connector service runs its command line program, by installing a shell script in
 * place of the runtime. The behave helper writes files that steer the script, and the script
 * leaves its arguments, environment and input beside itself for calls, environmentOf and inputOf
 * to read back. Tests therefore call install first, since the files live in the runtime's folder.
 * Starting, stopping, pairing with its time limits and failure messages, and the environment
 * prepared for setup are each compared with exact expected values.
 */
#include "TolmCore/Error.h"
#include "TolmCore/SystemClock.h"
#include "TolmMac/Connector/AssistantDetector.h"
#include "TolmMac/Connector/ConnectorService.h"
#include "TolmMac/Support/HttpTransport.h"
#include "testsupport/Connector/FakePairingCodeProvider.h"
#include "testsupport/Platform/FakeSystemInfo.h"
#include "testsupport/RunTask.h"
#include "testsupport/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using tolm::AppEnvironment;
using tolm::AssistantInstall;
using tolm::AssistantInstalls;
using tolm::AssistantProvider;
using tolm::ConnectorPaths;
using tolm::ConnectorService;
using tolm::testing::runTask;
using Provider = tolm::testing::FakePairingCodeProvider;
using tolm::testing::pairingCode;
using Environment = ConnectorService::Environment;

// Stands in for the connector's runtime. Each run appends its arguments to "calls" and keeps its exact
// environment (as the kernel handed it over, before the shell adds its own variables) and its standard
// input; what it prints, how long it sleeps and its exit status come from files beside it.
const QByteArray fakeNode = R"SH(#!/bin/sh
here=$(dirname "$0")
command=$2
{ for argument in "$@"; do printf '[%s]' "$argument"; done; printf '\n'; } >> "$here/calls"
tr '\0' '\n' < /proc/$$/environ > "$here/environment-$command"
cat > "$here/input-$command"
if [ -f "$here/output-$command" ]; then cat "$here/output-$command"; fi
if [ -f "$here/sleep-$command" ]; then sleep "$(cat "$here/sleep-$command")"; fi
if [ -f "$here/status-$command" ]; then exit "$(cat "$here/status-$command")"; fi
exit 0
)SH";

// Mixes three kinds of variables. USER, LOGNAME and SHELL should reach a command unchanged, HOME,
// PATH and LANG should be replaced by fixed values, and the remaining ones should be left out.
Environment applicationEnvironment() {
    return {{"HOME", "/somewhere/else"},
            {"PATH", "/opt/untrusted/bin:/usr/bin"},
            {"USER", "ada"},
            {"LOGNAME", "ada"},
            {"SHELL", "/bin/zsh"},
            {"LANG", "de_DE.UTF-8"},
            {"TOLM_CLAUDE_BIN", "/tmp/not-for-commands"},
            {"API_TOKEN", "secret"},
            {"LD_PRELOAD", "/tmp/evil.so"}};
}

class ConnectorCommandLine : public ::testing::Test {
protected:
    ConnectorCommandLine()
        : m_transport(tolm::SystemClock::shared()) {
        m_environment.apiBaseURL = QUrl("https://api.example.test/");
    }

    ConnectorPaths paths() const { return ConnectorPaths(m_home.path()); }

    // Puts both the runtime and its entry in place, as the service asks for both. It returns void
    // because ASSERT_TRUE needs that, and a failed assertion leaves only this helper, not the
    // calling test.
    void install() const {
        const ConnectorPaths where = paths();
        QDir().mkpath(QFileInfo(where.node()).absolutePath());
        QFile node(where.node());
        ASSERT_TRUE(node.open(QIODevice::WriteOnly));
        node.write(fakeNode);
        node.close();
        node.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // TemporaryFolder's write is given paths relative to the home, so the absolute path of the
        // entry is converted first.
        m_home.write(QDir(m_home.path()).relativeFilePath(where.cli()), "// entry\n");
    }

    QString runtimeFile(const QString& name) const {
        return QFileInfo(paths().node()).absolutePath() + "/" + name;
    }
    // Sets what the fake does for one command. It prints its output before it sleeps, so a run cut
    // short by a time limit has already produced its text. A sleep of 0 writes no file and leaves
    // one from an earlier call in force.
    void behave(const QString& command, int status, const QByteArray& output = {}, double sleep = 0) const {
        writeFile(runtimeFile("status-" + command), QByteArray::number(status));
        writeFile(runtimeFile("output-" + command), output);
        if (sleep > 0) {
            writeFile(runtimeFile("sleep-" + command), QByteArray::number(sleep));
        }
    }
    // Creates no folders, so the runtime's folder has to exist already. Truncating an existing
    // file keeps its permissions, which lets a test replace the runtime and still have it
    // executable.
    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    static QByteArray readFile(const QString& path) {
        QFile file(path);
        // A missing file reads as empty, so calls gives an empty list when the runtime never ran.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Each run's arguments after the entry's path, e.g. "[stop]".
    QStringList calls() const {
        const QString entry = "[" + QFileInfo(paths().cli()).absoluteFilePath() + "]";
        QStringList runs;
        for (const QString& line :
             QString::fromUtf8(readFile(runtimeFile("calls"))).split('\n', Qt::SkipEmptyParts)) {
            // A run whose first argument is not the entry keeps its whole line behind a marker, so
            // that it cannot match an expected call.
            runs.append(line.startsWith(entry) ? line.mid(entry.size()) : "(no entry) " + line);
        }
        return runs;
    }
    // Reads the copy the fake took from /proc, with one variable on each line. Every run of a
    // command overwrites it, so it describes the latest run only.
    Environment environmentOf(const QString& command) const {
        Environment environment;
        for (const QString& line : QString::fromUtf8(readFile(runtimeFile("environment-" + command)))
                                       .split('\n', Qt::SkipEmptyParts)) {
            // Splits at the first equals sign, so a value may contain others.
            const qsizetype equals = line.indexOf('=');
            environment.insert(line.left(equals), line.mid(equals + 1));
        }
        return environment;
    }
    QByteArray inputOf(const QString& command) const { return readFile(runtimeFile("input-" + command)); }

    // The command limits are generous, so a slow machine does not fail tests that are not about
    // time. The two grace periods are short, because tests that do hit a limit would otherwise
    // wait for them.
    static ConnectorService::Timing quick() {
        ConnectorService::Timing timing;
        timing.command = 10s;
        timing.pairing = 10s;
        timing.killAfter = 200ms;
        timing.pipeGrace = 300ms;
        return timing;
    }

    // Builds a new service on each call, so a test has to change m_environment before calling
    // this.
    std::unique_ptr<ConnectorService> service(Environment application = applicationEnvironment(),
                                              ConnectorService::Timing timing = quick()) const {
        ConnectorService::Settings settings;
        settings.applicationEnvironment = std::move(application);
        settings.timing = timing;
        return std::make_unique<ConnectorService>(m_environment, paths(), m_transport, m_system, settings);
    }

    tolm::testing::TemporaryFolder m_home;
    AppEnvironment m_environment;
    // Mutable because service is const but hands the transport to the constructor.
    mutable tolm::HttpTransport m_transport;
    tolm::FakeSystemInfo m_system;
};

// Turns a failure into its message, and success into a marker that no row expects as an error.
// Exceptions other than tolm::Error pass through and fail the test.
QString failureOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const tolm::Error& error) {
        return error.message();
    }
    return "(no failure)";
}

TEST_F(ConnectorCommandLine, NothingRunsWhenTheConnectorIsNotInstalled) {
    const auto connector = service();
    EXPECT_EQ(failureOf([&] { runTask(connector->start()); }), "The Tolm connector is not installed.");
    EXPECT_EQ(failureOf([&] { runTask(connector->stop()); }), "The Tolm connector is not installed.");
    Provider provider;
    EXPECT_EQ(failureOf([&] { runTask(connector->pairAgain(provider.callback())); }),
              "Install the connector first.");
    // The check for an installation comes before the request for a code, so no code is spent on a
    // Mac that cannot use it.
    EXPECT_EQ(provider.calls, 0);

    // A runtime without its entry does not count as installed either.
    install();
    // Only the entry is removed; the runtime stays in place and could run, so the empty call list
    // shows that it was not started.
    QFile::remove(paths().cli());
    EXPECT_EQ(failureOf([&] { runTask(connector->start()); }), "The Tolm connector is not installed.");
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(ConnectorCommandLine, CommandsGetTheEntryTheWordAndExactlyTheListedVariables) {
    install();
    // The temporary service lives until the end of the full expression, which covers the whole of
    // runTask.
    runTask(service()->start());

    EXPECT_EQ(calls(), QStringList{"[start]"});
    const Environment expected{{"HOME", m_home.path()}, {"PATH", "/usr/bin:/bin:/usr/sbin:/sbin"},
                               {"LANG", "en_US.UTF-8"}, {"USER", "ada"},
                               {"LOGNAME", "ada"},      {"SHELL", "/bin/zsh"}};
    EXPECT_EQ(environmentOf("start"), expected);
    // The fake reads its input to the end before it exits, so start must close the input even
    // though it has nothing to send. Otherwise the run would last until its time limit.
    EXPECT_EQ(inputOf("start"), QByteArray());

    // Adds a variable that is passed on only when present and removes one that was passed before,
    // so an absent variable must stay absent instead of getting a default.
    Environment withTemporary = applicationEnvironment();
    withTemporary.insert("TMPDIR", "/var/folders/xy/T/");
    withTemporary.remove("SHELL");
    runTask(service(withTemporary)->stop());
    Environment expectedForStop = expected;
    expectedForStop.insert("TMPDIR", "/var/folders/xy/T/");
    expectedForStop.remove("SHELL");
    EXPECT_EQ(environmentOf("stop"), expectedForStop);
}

struct StatusRow {
    const char* name;
    const char* command;
    int status;
    double sleep;
    const char* failure;
    friend void PrintTo(const StatusRow& row, std::ostream* out) { *out << row.name; }
};

class CommandStatus : public ConnectorCommandLine, public ::testing::WithParamInterface<StatusRow> {};

TEST_P(CommandStatus, OnlyStatusZeroSucceeds) {
    const StatusRow& row = GetParam();
    install();
    // The same error text is printed in every row, including those that succeed, so neither the
    // outcome nor the message can come from the output.
    behave(row.command, row.status, "Error: something went wrong\n", row.sleep);
    const auto connector = service();
    const QString failure =
        failureOf([&] { runTask(QString(row.command) == "start" ? connector->start() : connector->stop()); });
    EXPECT_EQ(failure, row.failure);
}

// Stop fails with status 3 and start with 1, so any value but zero is expected to count as a
// failure.
INSTANTIATE_TEST_SUITE_P(
    ConnectorCommandLine, CommandStatus,
    ::testing::Values(StatusRow{"StartSucceeds", "start", 0, 0, "(no failure)"},
                      StatusRow{"StartFails", "start", 1, 0,
                                "The connector could not start. Try setting up this Mac again."},
                      StatusRow{"StopSucceeds", "stop", 0, 0, "(no failure)"},
                      StatusRow{"StopFails", "stop", 3, 0, "The connector could not stop."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnectorCommandLine, AStartThatOutlivesItsTimeOutFailsThroughItsStatus) {
    install();
    // Left alone, the fake would exit with 0 after five seconds. The failure can therefore only
    // come from the 300 ms limit, and it uses the same sentence as a failed status.
    behave("start", 0, {}, 5);
    ConnectorService::Timing timing = quick();
    timing.command = 300ms;
    EXPECT_EQ(failureOf([&] { runTask(service(applicationEnvironment(), timing)->start()); }),
              "The connector could not start. Try setting up this Mac again.");
}

// One successful pairing. The number is unset when the output holds none that is accepted, and
// backend is the exact argument expected after --backend.
struct PairRow {
    const char* name;
    const char* apiBase;
    std::optional<QString> backendOverride;
    QByteArray output;
    std::optional<QString> number;
    const char* backend;
    friend void PrintTo(const PairRow& row, std::ostream* out) { *out << row.name; }
};

class PairingSucceeds : public ConnectorCommandLine, public ::testing::WithParamInterface<PairRow> {};

TEST_P(PairingSucceeds, StopsPairsWithTheCodeOnItsInputAndStartsAgain) {
    const PairRow& row = GetParam();
    install();
    behave("pair", 0, row.output);
    // These fields are set before service is called, because the constructor receives the
    // environment.
    m_environment.apiBaseURL = QUrl(row.apiBase);
    m_environment.connectorBackendOverride = row.backendOverride;
    Provider provider;

    const auto number = runTask(service()->pairAgain(provider.callback()));

    EXPECT_EQ(number, row.number);
    EXPECT_EQ(provider.calls, 1);
    // The connector must be stopped before pairing and started after it, and the fake's log
    // preserves that order.
    EXPECT_EQ(calls(), (QStringList{"[stop]", QString("[pair][--backend][%1]").arg(row.backend), "[start]"}));
    // The code travels on standard input, ended by a newline. The exact call list above and the
    // loop below show that it appears neither in the arguments nor in the environment.
    EXPECT_EQ(inputOf("pair"), pairingCode.toUtf8() + "\n");
    EXPECT_EQ(environmentOf("pair"), environmentOf("start"));
    for (const QString& value : environmentOf("pair")) {
        EXPECT_FALSE(value.contains(pairingCode));
    }
}

INSTANTIATE_TEST_SUITE_P(ConnectorCommandLine, PairingSucceeds,
                         ::testing::Values(PairRow{"MatchingNumber", "https://api.example.test/",
                                                   std::nullopt, "Pairing...\nMatching number: 042\nDone\n",
                                                   QString("042"), "https://api.example.test"},
                                           PairRow{"NoMatchingNumber", "https://api.example.test",
                                                   std::nullopt, "Linked.\n", std::nullopt,
                                                   "https://api.example.test"},
                                           PairRow{"DevelopmentBackend", "https://api.example.test/",
                                                   QString("http://127.0.0.1:8787"), "Matching number: 7\n",
                                                   std::nullopt, "http://127.0.0.1:8787"}),
                         [](const auto& info) { return std::string(info.param.name); });

// One failed pairing. The calls are shortened to command names, which the test expands to the
// logged form.
struct PairFailureRow {
    const char* name;
    std::optional<QString> providerFailure;
    int status;
    QByteArray output;
    double sleep;
    const char* failure;
    QStringList calls;
    friend void PrintTo(const PairFailureRow& row, std::ostream* out) { *out << row.name; }
};

class PairingFails : public ConnectorCommandLine, public ::testing::WithParamInterface<PairFailureRow> {};

TEST_P(PairingFails, StartsTheConnectorAgainExactlyOnceOnEveryPath) {
    const PairFailureRow& row = GetParam();
    install();
    behave("pair", row.status, row.output, row.sleep);
    Provider provider;
    provider.failure = row.providerFailure;
    ConnectorService::Timing timing = quick();
    // Applies to all rows, but only the one that sleeps for five seconds reaches it.
    timing.pairing = 500ms;
    const auto connector = service(applicationEnvironment(), timing);

    const QString failure = failureOf([&] { runTask(connector->pairAgain(provider.callback())); });

    EXPECT_EQ(failure, row.failure);
    // The message may be shown to the user, so the pairing code must not appear in it.
    EXPECT_FALSE(failure.contains(pairingCode));
    // A failed attempt must not ask for a second code.
    EXPECT_EQ(provider.calls, 1);
    QStringList expectedCalls;
    for (const QString& call : row.calls) {
        // Only pair takes further arguments, so the other names just gain their brackets.
        expectedCalls.append(call == "pair" ? "[pair][--backend][https://api.example.test]"
                                            : "[" + call + "]");
    }
    EXPECT_EQ(calls(), expectedCalls);
}

// When the provider fails, pair is skipped but start still runs, so the connector is not left
// stopped. "Too many" is matched with its capital letter; the lower-case row gets the general
// sentence. In TimedOut the text was printed before the limit struck and still chooses the
// message, although the fake never reached its exit status.
INSTANTIATE_TEST_SUITE_P(
    ConnectorCommandLine, PairingFails,
    ::testing::Values(PairFailureRow{"ProviderFails",
                                     QString("Could not get a pairing code."),
                                     0,
                                     {},
                                     0,
                                     "Could not get a pairing code.",
                                     {"stop", "start"}},
                      PairFailureRow{"TooManyAttempts",
                                     std::nullopt,
                                     2,
                                     "Error: Too many pairing attempts\n",
                                     0,
                                     "Too many attempts. Wait a minute, then try again.",
                                     {"stop", "pair", "start"}},
                      PairFailureRow{"TooManyInLowerCaseOnly",
                                     std::nullopt,
                                     2,
                                     "Error: too many pairing attempts\n",
                                     0,
                                     "This Mac could not be linked. Check your connection and try again.",
                                     {"stop", "pair", "start"}},
                      PairFailureRow{"TimedOut",
                                     std::nullopt,
                                     0,
                                     "Too many\n",
                                     5,
                                     "Too many attempts. Wait a minute, then try again.",
                                     {"stop", "pair", "start"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnectorCommandLine, PairingStillRunsWhenTheStopFails) {
    install();
    // A failed stop must not end the pairing. Nothing is set for pair, so it prints nothing and
    // succeeds, which gives no matching number.
    behave("stop", 1);
    Provider provider;
    EXPECT_EQ(runTask(service()->pairAgain(provider.callback())), std::nullopt);
    EXPECT_EQ(calls(), (QStringList{"[stop]", "[pair][--backend][https://api.example.test]", "[start]"}));
}

TEST_F(ConnectorCommandLine, ARuntimeThatCannotStartGivesItsSentenceAfterAStartAttempt) {
    install();
    // An interpreter line naming a missing program makes the runtime impossible to start.
    writeFile(paths().node(), "#!/nonexistent/interpreter\n");
    Provider provider;
    EXPECT_EQ(failureOf([&] { runTask(service()->pairAgain(provider.callback())); }),
              "node could not start.");
    // The stop that precedes pairing cannot launch either, yet the provider is still asked once,
    // so a launch failure there is ignored just like a failed status.
    EXPECT_EQ(provider.calls, 1);
}

// Detected tools and the variables they should lead to. A null claudeBin or codexBin means that
// the variable must be absent altogether, not empty.
struct SetupEnvironmentRow {
    const char* name;
    AssistantInstall claude;
    AssistantInstall codex;
    // "launcher" stands for the Claude app launcher's path, "blocked" makes writing it fail.
    const char* claudeBin;
    const char* codexBin;
    bool launcherBlocked;
    friend void PrintTo(const SetupEnvironmentRow& row, std::ostream* out) { *out << row.name; }
};

class SetupEnvironment : public ConnectorCommandLine,
                         public ::testing::WithParamInterface<SetupEnvironmentRow> {};

TEST_P(SetupEnvironment, NamesTheDetectedToolsAndSearchesTheAssistantFolders) {
    const SetupEnvironmentRow& row = GetParam();
    const QString launcherFolder = m_home.filePath("Library/Application Support/Tolm for Mac/bin");
    if (row.launcherBlocked) {
        // Places a file where the parent of the launcher's folder belongs, so the folder cannot be
        // created.
        m_home.write("Library/Application Support/Tolm for Mac", "a file where the folder belongs");
    }
    // A third tool is present in every row, but no variable is expected for it.
    const AssistantInstalls assistants{
        {AssistantProvider::claude, row.claude},
        {AssistantProvider::codex, row.codex},
        {AssistantProvider::quib, AssistantInstall{AssistantProvider::quib, "/usr/local/bin/cursor-agent",
                                                   std::nullopt, std::nullopt}}};

    const Environment environment = service()->setupEnvironment(assistants);

    // Starting from baseEnvironment limits the expected differences to PATH and the two tool
    // variables, and anything else setup added would fail the comparison.
    Environment expected = service()->baseEnvironment();
    // The system folders are appended without removing duplicates, so /usr/bin appears twice: once
    // from the search folders and once from this list.
    expected.insert("PATH", (tolm::AssistantDetector::searchFolders(m_home.path()) +
                             QStringList{"/usr/bin", "/bin", "/usr/sbin", "/sbin"})
                                .join(':'));
    if (row.claudeBin) {
        expected.insert("TOLM_CLAUDE_BIN", QString(row.claudeBin) == "launcher" ? launcherFolder + "/claude"
                                                                                : QString(row.claudeBin));
    }
    if (row.codexBin) {
        expected.insert("TOLM_CODEX_BIN", row.codexBin);
    }
    EXPECT_EQ(environment, expected);
    // The launcher may be written only when it is used. A null claudeBin gives a null QString,
    // which differs from "launcher", so no file is expected then.
    EXPECT_EQ(QFileInfo::exists(launcherFolder + "/claude"), QString(row.claudeBin) == "launcher");
}

// Serves as the detected program and also as the expected value when the launcher cannot be
// written.
constexpr const char* inApp = "/Applications/Claude.app/Contents/Resources/claude";

// A Claude tool on disk is named directly, while one inside the app is replaced by the launcher.
// If writing the launcher fails, setup does not fail with it but falls back to the program inside
// the app.
INSTANTIATE_TEST_SUITE_P(
    ConnectorCommandLine, SetupEnvironment,
    ::testing::Values(
        SetupEnvironmentRow{"NothingFound",
                            {AssistantProvider::claude, {}, {}, {}},
                            {AssistantProvider::codex, {}, {}, {}},
                            nullptr,
                            nullptr,
                            false},
        SetupEnvironmentRow{"CommandLineTools",
                            {AssistantProvider::claude, "/home/ada/.local/bin/claude", {}, {}},
                            {AssistantProvider::codex, "/usr/local/bin/codex", {}, {}},
                            "/home/ada/.local/bin/claude",
                            "/usr/local/bin/codex",
                            false},
        SetupEnvironmentRow{"ClaudeOnlyInsideTheApp",
                            {AssistantProvider::claude, inApp, "/Applications/Claude.app", "Claude"},
                            {AssistantProvider::codex, {}, {}, {}},
                            "launcher",
                            nullptr,
                            false},
        SetupEnvironmentRow{"LauncherCannotBeWritten",
                            {AssistantProvider::claude, inApp, "/Applications/Claude.app", "Claude"},
                            {AssistantProvider::codex, {}, {}, {}},
                            inApp,
                            nullptr,
                            true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
