/*
 * Checks the shell launcher that starts the newest verified Claude Code build, first as exact
 * text, then as an installed file, and finally by running it. The fixture lays out builds under a
 * temporary home, install writes the launcher into a bin folder, and run starts it as a real
 * process. The stub builds print their own path, so the output tells which build the script chose.
 * Running it needs /bin/sh with ls, grep and sort.
 */
#include "TolmMac/Connector/ClaudeAppLauncher.h"

#include "testsupport/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <system_error>
#include <utime.h>

namespace {

namespace ClaudeAppLauncher = tolm::ClaudeAppLauncher;

// Masks off the file type and keeps the permission and special bits. If stat fails, the zeroed
// struct gives 0, which matches none of the expected modes.
mode_t modeOf(const QString& path) {
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status.st_mode & 07777;
}

struct LauncherRun {
    int status;
    QString output;
    QString errors;
};

class ClaudeLauncherHome : public ::testing::Test {
protected:
    QString downloads() const { return m_home.filePath("Library/Application Support/Claude/claude-code"); }
    QString binFolder() const { return m_home.filePath("Library/Application Support/Tolm for Mac/bin"); }

    // A build whose program prints its own path and then each argument in brackets.
    QString build(const QString& version, const QString& name, bool verified = true) const {
        const QString base = downloads() + "/" + version + "/" + name + "/";
        // The marker is created apart from the program, so an unverified build is still complete
        // and runnable.
        if (verified) {
            QDir().mkpath(base);
            QFile marker(base + ".verified");
            marker.open(QIODevice::WriteOnly);
        }
        const QString program = base + "claude.app/Contents/MacOS/claude";
        QDir().mkpath(QFileInfo(program).absolutePath());
        QFile file(program);
        file.open(QIODevice::WriteOnly);
        // The doubled backslash leaves \n for the shell's printf to interpret, while the single
        // ones end the script's lines. With no arguments the loop prints nothing, so the output is
        // just the path and a newline.
        file.write("#!/bin/sh\nprintf '%s\\n' \"$0\"\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return program;
    }

    // Replaces the whole environment, so the result does not depend on the variables of whoever
    // runs the tests. PATH has to stay, because the script calls ls, grep and sort by name.
    LauncherRun run(const QString& launcher, const QStringList& arguments = {}) const {
        QProcess process;
        QProcessEnvironment environment;
        environment.insert("PATH", "/usr/bin:/bin");
        environment.insert("LANG", "C.UTF-8");
        process.setProcessEnvironment(environment);
        process.start(launcher, arguments);
        process.waitForFinished(10000);
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    tolm::testing::TemporaryFolder m_home;
};

TEST(ClaudeAppLauncherText, IsTheFixedProgramWithTheQuotedFolder) {
    // Compared byte for byte, so any change to the script must be repeated here. A quote inside
    // the single-quoted root closes the string, adds an escaped quote and opens it again: o'neil
    // becomes o'\''neil. The pattern accepts two to four numeric fields, and sort orders each one
    // numerically, highest first.
    const QByteArray expected =
        "#!/bin/sh\n"
        "# Written by Tolm for Mac. Starts the newest Claude Code that the Claude app downloaded and "
        "checked.\n"
        "set -eu\n"
        "root='/Users/o'\\''neil/Library/Application Support/Claude/claude-code'\n"
        "for version in $(ls -1 \"$root\" 2>/dev/null | grep -E '^[0-9]+([.][0-9]+){1,3}$' | sort -t. "
        "-k1,1nr "
        "-k2,2nr -k3,3nr -k4,4nr); do\n"
        "  for build in \"$root/$version\"/*/; do\n"
        "    if [ -f \"${build}.verified\" ] && [ -x \"${build}claude.app/Contents/MacOS/claude\" ]; then\n"
        "      exec \"${build}claude.app/Contents/MacOS/claude\" \"$@\"\n"
        "    fi\n"
        "  done\n"
        "done\n"
        "echo \"Tolm could not find Claude Code from the Claude app. Open the Claude app once, or install "
        "Claude "
        "Code.\" >&2\n"
        "exit 127\n";
    EXPECT_EQ(ClaudeAppLauncher::text("/Users/o'neil/Library/Application Support/Claude/claude-code"),
              expected);
}

TEST_F(ClaudeLauncherHome, CreatesAnOwnerOnlyFolderAndProgram) {
    const QString launcher = ClaudeAppLauncher::install(downloads(), binFolder());
    EXPECT_EQ(launcher, binFolder() + "/claude");
    EXPECT_EQ(modeOf(binFolder()), 0700u);
    // The parent folder did not exist either, so install has to restrict each of these folders it
    // creates and not just the innermost.
    EXPECT_EQ(modeOf(m_home.filePath("Library/Application Support/Tolm for Mac")), 0700u);
    EXPECT_EQ(modeOf(launcher), 0700u);
    EXPECT_EQ(m_home.read("Library/Application Support/Tolm for Mac/bin/claude"),
              ClaudeAppLauncher::text(downloads()));
}

TEST_F(ClaudeLauncherHome, SecondInstallKeepsTheFileButResetsItsMode) {
    const QString launcher = ClaudeAppLauncher::install(downloads(), binFolder());
    // An old timestamp reveals a rewrite: if install wrote the file again, the time would move to
    // the present. The mode is spoiled as well, because it must be repaired even when the content
    // already matches.
    const utimbuf past{1000000000, 1000000000};
    ::utime(QFile::encodeName(launcher).constData(), &past);
    ::chmod(QFile::encodeName(launcher).constData(), 0644);

    EXPECT_EQ(ClaudeAppLauncher::install(downloads(), binFolder()), launcher);
    EXPECT_EQ(QFileInfo(launcher).lastModified().toSecsSinceEpoch(), 1000000000);
    EXPECT_EQ(modeOf(launcher), 0700u);
}

TEST_F(ClaudeLauncherHome, ReplacesADifferentFileAndKeepsAnExistingFoldersMode) {
    // The folder exists beforehand with a wider mode, which install must leave as it is. Only the
    // launcher's own content and mode are put right.
    QDir().mkpath(binFolder());
    ::chmod(QFile::encodeName(binFolder()).constData(), 0755);
    m_home.write("Library/Application Support/Tolm for Mac/bin/claude",
                 ClaudeAppLauncher::text(downloads()) + "x");
    const QString launcher = ClaudeAppLauncher::install(downloads(), binFolder());
    EXPECT_EQ(m_home.read("Library/Application Support/Tolm for Mac/bin/claude"),
              ClaudeAppLauncher::text(downloads()));
    EXPECT_EQ(modeOf(binFolder()), 0755u);
    EXPECT_EQ(modeOf(launcher), 0700u);
}

TEST_F(ClaudeLauncherHome, FailsWhenTheFolderIsAFile) {
    // A file stands where the parent of bin belongs, so the folder cannot be created and the
    // failure has to reach the caller as an exception.
    m_home.write("Library/Application Support/Tolm for Mac", "");
    EXPECT_THROW(ClaudeAppLauncher::install(downloads(), binFolder()), std::system_error);
}

TEST_F(ClaudeLauncherHome, RunsTheNewestVerifiedBuildWithItsArguments) {
    build("2.0.9", "a");
    const QString newest = build("2.0.10", "a");
    // Higher than the expected build but unverified. "latest" and "2" are verified but fail the
    // name pattern, "2" because at least two fields are required.
    build("2.0.11", "a", false);
    build("latest", "a");
    build("2", "a");
    const LauncherRun result =
        run(ClaudeAppLauncher::install(downloads(), binFolder()), {"--print", "two words", ""});
    EXPECT_EQ(result.status, 0) << result.errors.toStdString();
    // The brackets show that "two words" stayed one argument and that the empty one was not
    // dropped.
    EXPECT_EQ(result.output, newest + "\n[--print][two words][]");
}

TEST_F(ClaudeLauncherHome, ComparesEveryFieldAsANumber) {
    build("9.9.9", "a");
    const QString newest = build("10.0.0", "a");
    build("1.0.0.12", "a");
    EXPECT_EQ(run(ClaudeAppLauncher::install(downloads(), binFolder())).output, newest + "\n");
}

TEST_F(ClaudeLauncherHome, UnverifiedNewestVersionFallsThroughToTheNext) {
    build("3.0", "a", false);
    const QString older = build("2.9.1", "a");
    EXPECT_EQ(run(ClaudeAppLauncher::install(downloads(), binFolder())).output, older + "\n");
}

TEST_F(ClaudeLauncherHome, NoBuildsPrintsTheMessageAndExits127) {
    // The download folder does not even exist here. The listing comes out empty, the loop runs
    // zero times, and the script reaches its message, which goes to standard error.
    const LauncherRun result = run(ClaudeAppLauncher::install(downloads(), binFolder()));
    EXPECT_EQ(result.status, 127);
    EXPECT_EQ(result.errors, "Tolm could not find Claude Code from the Claude app. Open the Claude app once, "
                             "or install Claude Code.\n");
}

TEST(ClaudeLauncherQuote, FindsBuildsUnderAFolderWithAQuote) {
    tolm::testing::TemporaryFolder home;
    // The quote and the space both have to survive in the script's root line and in every later
    // use of it, which the text comparison alone does not prove.
    const QString downloads = home.filePath("it's here/claude-code");
    const QString program = downloads + "/1.2.3/build/claude.app/Contents/MacOS/claude";
    home.write("it's here/claude-code/1.2.3/build/.verified", "");
    home.write("it's here/claude-code/1.2.3/build/claude.app/Contents/MacOS/claude",
               "#!/bin/sh\necho found\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
    QProcess process;
    process.setProcessEnvironment(QProcessEnvironment());
    process.start(ClaudeAppLauncher::install(downloads, home.filePath("bin")), {});
    process.waitForFinished(10000);
    EXPECT_EQ(process.readAllStandardOutput(), "found\n");
}

} // namespace
