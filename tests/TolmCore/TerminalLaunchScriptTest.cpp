/*
 * Checks the shell script that opens a folder and runs a program in it, and the quoting it relies
 * on. The first tests compare the quoted words and the script's text exactly. The fixture then
 * runs scripts under zsh, with a small stub program that reports its folder and arguments, so the
 * tests see what a real shell makes of the quoting. The stub's exit status tells a run that
 * reached the program from one that stopped before it.
 */
#include "TolmCore/TerminalLaunchScript.h"

#include "TolmCore/ShellQuote.h"
#include "testsupport/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using namespace tolm;

struct QuoteRow {
    const char* name;
    QString word;
    QString quoted;
    friend void PrintTo(const QuoteRow& row, std::ostream* out) { *out << row.name; }
};

class ShellQuoteWord : public ::testing::TestWithParam<QuoteRow> {};

TEST_P(ShellQuoteWord, WrapsEveryWordInSingleQuotes) {
    EXPECT_EQ(ShellQuote::word(GetParam().word), GetParam().quoted);
}

// A single quote cannot stand inside single quotes, so each one closes the word, adds an escaped
// quote and opens the word again: it's becomes 'it'\''s'. Nothing else has a meaning between
// single quotes, so dollars, backticks, backslashes and line feeds stay as they are. The empty
// word needs its pair of quotes, or it would vanish from the command line.
INSTANTIATE_TEST_SUITE_P(Table, ShellQuoteWord,
                         ::testing::Values(QuoteRow{"empty", "", "''"}, QuoteRow{"plain", "abc", "'abc'"},
                                           QuoteRow{"singleQuote", "it's", "'it'\\''s'"},
                                           QuoteRow{"onlyQuotes", "''", "''\\'''\\'''"},
                                           QuoteRow{"shellSyntaxLeftAlone", "a b $HOME `x` \\ * ~ %\nz",
                                                    "'a b $HOME `x` \\ * ~ %\nz'"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TerminalLaunchScript, HasSixLinesEndedByLineFeeds) {
    const QString script =
        TerminalLaunchScript::make("/Users/me/work", "/usr/local/bin/codex", {"--", "-v"}, "Started.");
    // The banner is an argument of printf and not part of its format, so percent signs and
    // backslashes in it print as they are. The "--" after cd keeps a folder name that begins with
    // a dash from being read as an option.
    EXPECT_EQ(script, "#!/bin/zsh -l\n"
                      "# Opened by Tolm for Mac. It runs one assistant session in the folder below.\n"
                      "clear\n"
                      "printf '%s\\n\\n' 'Started.'\n"
                      "cd -- '/Users/me/work' || { printf 'The folder could not be opened.\\n'; exit 1; }\n"
                      "'/usr/local/bin/codex' '--' '-v'\n");
}

TEST(TerminalLaunchScript, WithoutArgumentsRunsOnlyTheQuotedExecutable) {
    const QString script = TerminalLaunchScript::make("/w", "/bin/tool", {}, "b");
    // The executable is followed directly by the line feed, so an empty argument list adds neither
    // a space nor an empty pair of quotes.
    EXPECT_TRUE(script.endsWith("exit 1; }\n'/bin/tool'\n")) << script.toStdString();
    EXPECT_EQ(script.count(u'\n'), 6);
}

// Runs generated scripts under zsh against a stub program that prints its folder and each argument,
// each followed by a NUL byte, and ends with status 3.
class TerminalLaunchScriptRun : public ::testing::Test {
protected:
    // A missing zsh fails the test rather than skipping it, so a green run means that the scripts
    // were really executed.
    void SetUp() override {
        if (!QFileInfo(QStringLiteral("/bin/zsh")).isExecutable()) {
            FAIL() << "zsh is missing; scripts/setup installs it";
        }
        // The stub's own path holds quotes, a command substitution and backticks, so the
        // executable word is tested like the arguments. NUL bytes separate the output because
        // arguments may contain line feeds but not NUL. Status 3 differs from success and from the
        // script's own status 1.
        m_stub = m_folder.write("bin 'it's' $(x) `y`/stub",
                                "#!/bin/sh\n"
                                "printf 'cwd:%s\\000' \"$(pwd -P)\"\n"
                                "for argument in \"$@\"; do printf '%s\\000' \"$argument\"; done\n"
                                "exit 3\n");
        QFile::setPermissions(m_stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A login shell reads the user's startup files from HOME. A separate folder keeps the
        // developer's own files out of the output.
        QDir().mkpath(m_folder.filePath("home"));
    }

    struct Run {
        // Stays -1 when the script did not finish, which matches neither the stub's 3 nor the
        // script's 1.
        int exitCode = -1;
        QByteArray output;
    };

    Run run(const QString& script) {
        const QString path = m_folder.write("launch.command", script.toUtf8());
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcess process;
        // Starts out empty and replaces the inherited environment, so variables of the developer's
        // shell cannot change a result.
        QProcessEnvironment environment;
        environment.insert("HOME", m_folder.filePath("home"));
        environment.insert("PATH", "/usr/bin:/bin");
        // A dumb terminal has no sequence for clearing the screen, so the script's clear puts no
        // bytes in front of the banner.
        environment.insert("TERM", "dumb");
        process.setProcessEnvironment(environment);
        // A relative folder such as "-L" is resolved against this one.
        process.setWorkingDirectory(m_folder.path());
        // Keeps error messages out of the compared output and leaves them for the failure text
        // below.
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(path, {});
        // The script sees the end of its input at once, so nothing it runs can wait for typing.
        process.closeWriteChannel();
        // The exit code has a meaning only after a normal exit, so a crash is reported here as
        // well as a run of over 30 seconds. The process is then killed and waited for, so that it
        // does not outlive the test.
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit) {
            ADD_FAILURE() << "the script did not finish: " << process.readAllStandardError().toStdString();
            process.kill();
            process.waitForFinished();
            return {};
        }
        return {process.exitCode(), process.readAllStandardOutput()};
    }

    static QByteArray nulTerminated(const QStringList& words) {
        QByteArray bytes;
        for (const QString& word : words) {
            // An empty word adds a lone NUL, so it still counts as an argument in the comparison.
            bytes += word.toUtf8() + '\0';
        }
        return bytes;
    }

    tolm::testing::TemporaryFolder m_folder;
    QString m_stub;
};

TEST_F(TerminalLaunchScriptRun, HostileWordsReachTheProgramUnchanged) {
    // Each touch command in the words below names this file. If it exists afterwards, a shell has
    // run part of a word.
    const QString pwned = m_folder.filePath("pwned");
    const QStringList arguments{
        "it's",
        "\"double\"",
        "$(touch " + pwned + ")",
        "`touch " + pwned + "`",
        "line\nbreak",
        "-n",
        "--",
        "%s %d %%",
        "",
        "back\\slash \\n",
        "$HOME ~ * ?",
        "'",
        "a''b",
        "!! ; | & > <",
        QStringLiteral("na\u00efve \U0001F468\u200D\U0001F469\u200D\U0001F467"),
    };
    const QString banner = "100% done: 'it' \"is\" %s \\n $(touch " + pwned + ")";
    // The path inside the touch command contains slashes, so mkpath makes a chain of nested
    // folders. The first begins with a dash and the last has a line feed in its name.
    const QString folder = m_folder.filePath("-project 'q' $(touch " + pwned + ") `x`\nnext");
    ASSERT_TRUE(QDir().mkpath(folder));

    const Run result = run(TerminalLaunchScript::make(folder, m_stub, arguments, banner));

    EXPECT_EQ(result.exitCode, 3);
    // The stub prints its folder with symbolic links resolved (pwd -P), so the expected folder has
    // to be the canonical path.
    const QByteArray expected = banner.toUtf8() + "\n\n" +
                                nulTerminated({"cwd:" + QFileInfo(folder).canonicalFilePath()}) +
                                nulTerminated(arguments);
    EXPECT_EQ(result.output, expected);
    EXPECT_FALSE(QFileInfo::exists(pwned));
}

TEST_F(TerminalLaunchScriptRun, RelativeFolderBeginningWithADashIsEntered) {
    ASSERT_TRUE(QDir().mkpath(m_folder.filePath("-L")));

    // Without the "--" in the script, cd would take "-L" for its option and stay out of the
    // folder.
    const Run result = run(TerminalLaunchScript::make("-L", m_stub, {}, "b"));

    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.output, "b\n\n" + nulTerminated({"cwd:" + m_folder.filePath("-L")}));
}

TEST_F(TerminalLaunchScriptRun, MissingFolderEndsWithStatusOneWithoutStartingTheProgram) {
    const Run result = run(TerminalLaunchScript::make(m_folder.filePath("gone"), m_stub, {"x"}, "b"));

    // Status 1 comes from the script's own exit and not from the stub, and the output has no
    // "cwd:" entry, so the stub did not run. The message goes to standard output, right after the
    // banner.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, "b\n\nThe folder could not be opened.\n");
}

} // namespace
