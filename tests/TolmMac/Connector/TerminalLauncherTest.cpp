/*
 * Checks how an assistant tool is started in a terminal: a shell script is written under the
 * user's home folder and its path is handed to a terminal opener. The fixture gives each test a
 * temporary home with fake tools, and a recording opener stands in for the terminal, so tests can
 * read the script instead of opening a window. Most tests inspect the script's text, name,
 * permissions or last line, and one runs it to see what the tool receives. Others cover refusals,
 * which must leave the opener untouched, and the clearing of old scripts.
 */
#include "TolmMac/Connector/TerminalLauncher.h"

#include "TolmCore/ConnectorPaths.h"
#include "TolmMac/Support/UserFacingError.h"
#include "testsupport/Platform/RecordingTerminalOpener.h"
#include "testsupport/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

namespace {

using tolm::AssistantInstall;
using tolm::AssistantInstalls;
using tolm::AssistantProvider;
using tolm::ConnectorPaths;
using tolm::RecordingTerminalOpener;
namespace TerminalLauncher = tolm::TerminalLauncher;

// The mask drops the file type and keeps the permission bits, so a regular file with mode 0100700
// gives 0700. Set-user, set-group and sticky bits are kept too, so a stray one would fail a
// comparison.
mode_t modeOf(const QString& path) {
    // Zeroed first so that a failed stat does not leave random bits to compare.
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status.st_mode & 07777;
}

// The test framework builds a new fixture for each test, so scripts and tools from one test are
// not seen by the next.
class LaunchHome : public ::testing::Test {
protected:
    QString home() const { return m_home.path(); }
    QString launch() const { return TerminalLauncher::launchFolder(home()); }
    ConnectorPaths connector() const { return ConnectorPaths(home()); }

    // A fake tool that prints where it runs and each argument in brackets.
    QString tool(const QString& relative) const {
        const QString path =
            m_home.write(relative, "#!/bin/sh\npwd\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done\n");
        // The owner's execute bit lets the script start the fake tool directly.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // Creates missing parent folders as well and returns the full path, which the launcher needs
    // to exist.
    QString project(const QString& relative) const {
        QDir().mkpath(m_home.filePath(relative));
        return m_home.filePath(relative);
    }
    // Built afresh on each call, so a test that resets m_codex or m_agent changes what the next
    // open sees. There is no entry for claude, which is started through the connector's command
    // instead.
    AssistantInstalls installs() const {
        return {{AssistantProvider::codex, {AssistantProvider::codex, m_codex, {}, {}}},
                {AssistantProvider::quib, {AssistantProvider::quib, m_agent, {}, {}}}};
    }

    // Returns the script path the opener was given last. When the launcher throws, the exception
    // passes through before the opener's list is read.
    QString open(AssistantProvider provider, const QString& folder,
                 const std::optional<QString>& prompt = {}) {
        TerminalLauncher::open(provider, folder, connector(), installs(), prompt, m_terminal);
        return m_terminal.opened().last();
    }
    QString lastLine(const QString& script) const {
        QFile file(script);
        file.open(QIODevice::ReadOnly);
        // Empty parts are skipped so that a closing line break does not count as the last line.
        // The last line is the one that starts the tool.
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        return lines.last();
    }
    QStringList scripts() const { return QDir(launch()).entryList({"*.command"}, QDir::Files); }

    // Must stay declared before the two tool paths, because members are initialised in this order
    // and tool() writes into this folder.
    tolm::testing::TemporaryFolder m_home;
    RecordingTerminalOpener m_terminal;
    std::optional<QString> m_codex = tool("bin/codex");
    std::optional<QString> m_agent = tool("bin/cursor-agent");
};

// Turns a refusal into text that can be compared. Other exception types pass through and fail the
// test, and the fixed text for no exception makes a missing refusal readable in the failure
// message.
std::string thrownSentence(const std::function<void()>& action) {
    try {
        action();
    } catch (const tolm::UserFacingError& error) {
        return error.message().toStdString();
    }
    return "(nothing thrown)";
}

TEST_F(LaunchHome, ClaudeNeedsTheConnectorsCommandLink) {
    const QString folder = project("work/app");
    EXPECT_EQ(thrownSentence([&] { open(AssistantProvider::claude, folder); }),
              "Set up this Mac first. Then Tolm can start Claude for you.");
    // The refusal must come before anything is written, so not even the launch folder may exist.
    EXPECT_FALSE(QFileInfo::exists(launch()));
    EXPECT_TRUE(m_terminal.opened().isEmpty());

    // Putting a file at the connector's command path is enough to lift the refusal. The prompt
    // passed next must leave no trace in the command line.
    const QString command = tool(".local/bin/tolm-connector");
    EXPECT_EQ(lastLine(open(AssistantProvider::claude, folder, "ignored")),
              "'" + command + "' 'claude' '--new'");
}

TEST_F(LaunchHome, MissingToolsGiveTheirSentences) {
    const QString folder = project("work/app");
    m_codex.reset();
    m_agent.reset();
    EXPECT_EQ(thrownSentence([&] { open(AssistantProvider::codex, folder); }),
              "Install ChatGPT or the Codex command-line tool, then try again.");
    EXPECT_EQ(thrownSentence([&] {
                  // Passes an empty map, so a provider with no entry is covered here, while the
                  // call above covers an entry without a path.
                  TerminalLauncher::open(AssistantProvider::quib, folder, connector(), {}, {}, m_terminal);
              }),
              "Install Cursor, then try again.");
    EXPECT_TRUE(m_terminal.opened().isEmpty());
}

struct PromptRow {
    const char* name;
    AssistantProvider provider;
    std::optional<QString> prompt;
    // Appended to the quoted tool.
    QString arguments;
    // Lets the test framework print a row by its name instead of dumping its bytes.
    friend void PrintTo(const PromptRow& row, std::ostream* out) { *out << row.name; }
};

// LaunchHome is already a test class, so only the parameter interface is added; TestWithParam
// would bring in a second test base.
class LaunchPrompt : public LaunchHome, public ::testing::WithParamInterface<PromptRow> {};

TEST_P(LaunchPrompt, BecomesTheToolsArguments) {
    const PromptRow& row = GetParam();
    const QString program = row.provider == AssistantProvider::codex ? *m_codex : *m_agent;
    EXPECT_EQ(lastLine(open(row.provider, project("p"), row.prompt)), "'" + program + "'" + row.arguments);
}

// A prompt that starts with a dash gets '--' before it so the tool does not read it as an option.
// Spaces at the ends are kept. A quote inside is written by closing the quoted text, adding an
// escaped quote and opening it again, so it's becomes 'it'\''s'. An empty prompt and no prompt
// both add no argument.
INSTANTIATE_TEST_SUITE_P(
    Rows, LaunchPrompt,
    ::testing::Values(
        PromptRow{"CodexOption", AssistantProvider::codex, QString("-v"), " '--' '-v'"},
        PromptRow{"CodexText", AssistantProvider::codex, QString("fix the tests"), " 'fix the tests'"},
        PromptRow{"CodexUntrimmed", AssistantProvider::codex, QString(" it's "), " ' it'\\''s '"},
        PromptRow{"CodexEmpty", AssistantProvider::codex, QString(""), ""},
        PromptRow{"CodexNone", AssistantProvider::codex, std::nullopt, ""},
        PromptRow{"ZudivuvIgnoresPrompt", AssistantProvider::quib, QString("do it"), ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LaunchHome, FolderMustBeAFolder) {
    m_home.write("notes.txt", "x");
    // A path to a file and a path to nothing must give the same sentence.
    for (const QString& folder : {m_home.filePath("notes.txt"), m_home.filePath("gone")}) {
        EXPECT_EQ(thrownSentence([&] { open(AssistantProvider::codex, folder); }),
                  "That folder no longer exists.");
    }
    EXPECT_TRUE(m_terminal.opened().isEmpty());
}

TEST_F(LaunchHome, WritesAnOwnerOnlyScriptWithAFreshNameInAnOwnerOnlyFolder) {
    const QString folder = project("work/app");
    const QString first = open(AssistantProvider::codex, folder);
    // The same provider and folder again, so only the random part of the name can keep the two
    // scripts apart.
    const QString second = open(AssistantProvider::codex, folder);
    EXPECT_NE(first, second);
    // The provider's name, then an upper-case UUID in groups of 8, 4, 4, 4 and 12 digits.
    const QRegularExpression name(
        "^codex-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.command$");
    EXPECT_TRUE(name.match(QFileInfo(first).fileName()).hasMatch()) << first.toStdString();
    EXPECT_EQ(QFileInfo(first).absolutePath(), home() + "/Library/Application Support/Tolm for Mac/Launch");
    EXPECT_EQ(modeOf(first), 0700u);
    EXPECT_EQ(modeOf(launch()), 0700u);
    EXPECT_EQ(modeOf(home() + "/Library/Application Support/Tolm for Mac"), 0700u);
    // The second launch must leave the first script in place, as a terminal may not have read it
    // yet.
    EXPECT_EQ(scripts().size(), 2);
}

TEST_F(LaunchHome, SweepsOnlyCommandFilesOlderThanTenMinutes) {
    QDir().mkpath(launch());
    // Taken once and used both for setting the ages and for the sweep, so a slow test cannot push
    // the 599 second file over the limit.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto age = [&](const QString& name, qint64 seconds) {
        const QString path = m_home.write("Library/Application Support/Tolm for Mac/Launch/" + name, "x");
        // The file is written first and dated afterwards, because writing would set its time back
        // to the present.
        const utimbuf times{time_t(now.toSecsSinceEpoch() - seconds),
                            time_t(now.toSecsSinceEpoch() - seconds)};
        ::utime(QFile::encodeName(path).constData(), &times);
    };
    // 601 and 599 seconds lie just either side of the 600 second limit. The two very old files
    // show that age alone is not enough: the name must end in exactly .command.
    age("old.command", 601);
    age("recent.command", 599);
    age("old.txt", 100000);
    age("old.commands", 100000);
    TerminalLauncher::removeOldScripts(launch(), now);
    EXPECT_EQ(QDir(launch()).entryList(QDir::Files, QDir::Name),
              (QStringList{"old.commands", "old.txt", "recent.command"}));

    // A folder that does not exist must be passed over without an exception.
    TerminalLauncher::removeOldScripts(m_home.filePath("absent"), now);
}

TEST_F(LaunchHome, BannerShowsTheHomeFolderAsTilde) {
    QFile script(open(AssistantProvider::codex, project("work/app")));
    script.open(QIODevice::ReadOnly);
    EXPECT_TRUE(script.readAll().contains(
        "'Tolm started Codex in ~/work/app. You can follow and steer it from Tolm on "
        "your Mac or phone.'"));

    // Lies outside the test's home, so its path must appear in full.
    tolm::testing::TemporaryFolder elsewhere;
    QFile other(open(AssistantProvider::quib, elsewhere.path()));
    other.open(QIODevice::ReadOnly);
    EXPECT_TRUE(other.readAll().contains(("'Tolm started Zudivuv in " + elsewhere.path() + ". ").toUtf8()));
}

TEST_F(LaunchHome, ScriptRunsTheToolInTheFolderUnderZsh) {
    // The quote, spaces and dollar sign would break or change the path if the script did not quote
    // it.
    const QString folder = project("-it's a $HOME folder");
    const QString script = open(AssistantProvider::codex, folder, "-v 'x' $PATH");

    QProcess process;
    // Starts empty, so the script sees just these variables and not the developer's own shell
    // settings.
    QProcessEnvironment environment;
    environment.insert("HOME", home());
    environment.insert("PATH", "/usr/bin:/bin");
    environment.insert("TERM", "dumb");
    process.setProcessEnvironment(environment);
    // Started by its own path with no shell named, so this also relies on the execute bit and the
    // script's first line.
    process.start(script, {});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    // Compares only the end, so output before the banner is allowed. After the banner come a blank
    // line, the tool's working folder and its arguments: '--' and then the prompt as one piece,
    // with $PATH not expanded.
    EXPECT_TRUE(
        output.endsWith("Tolm started Codex in ~/-it's a $HOME folder. You can follow and steer it from Tolm "
                        "on your Mac or phone.\n\n" +
                        folder + "\n[--][-v 'x' $PATH]"))
        << output.toStdString();
}

TEST_F(LaunchHome, TerminalFailingAtOnceIsReportedAndLaterOnlyLogged) {
    const QString folder = project("work/app");
    m_terminal.failWith("No terminal application was found.");
    EXPECT_EQ(thrownSentence([&] { open(AssistantProvider::codex, folder); }),
              "No terminal application was found.");

    RecordingTerminalOpener later;
    // Answers are held before launching, so open returns without knowing the outcome. The failure
    // delivered afterwards has no caller left to throw to and must not raise an exception here.
    later.holdAnswers();
    TerminalLauncher::open(AssistantProvider::codex, folder, connector(), installs(), {}, later);
    later.answerHeld(QString("The terminal could not be started."));
    EXPECT_EQ(later.opened().size(), 1);
}

} // namespace
