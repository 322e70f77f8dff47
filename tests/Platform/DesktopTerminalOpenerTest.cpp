/*
 * Tests opening a script in a terminal emulator. A fake emulator records its arguments and one
 * environment variable in a file, which shows how the script path is passed and that the
 * environment arrives. The other tests cover a list with nothing installed and the choice of
 * variables passed on.
 */
#include "Platform/DesktopTerminalOpener.h"

#include "testsupport/RunTask.h"
#include "testsupport/TemporaryFolder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using tolm::DesktopTerminalOpener;

TEST(DesktopTerminalOpenerTest, HandsTheScriptAsOneArgumentToTheFirstInstalledEmulator) {
    tolm::testing::TemporaryFolder folder;
    const QString record = folder.filePath("arguments");
    // Brackets around each argument show where one ends and the next begins; the display value
    // follows without brackets. The final rename keeps the test from reading a partial record.
    const QString emulator = folder.write(
        "bin/terminal", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$RECORD.tmp\"\n"
                        "printf '%s' \"$DISPLAY\" >> \"$RECORD.tmp\"\n"
                        "mv \"$RECORD.tmp\" \"$RECORD\"\n");
    QFile::setPermissions(emulator, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment;
    environment.insert("RECORD", record);
    environment.insert("DISPLAY", ":7");

    // The first candidate does not exist and must be skipped; had its arguments been used, "[-x]"
    // would be in the record.
    DesktopTerminalOpener opener({{folder.filePath("bin/absent"), {"-x"}}, {emulator, {"-e"}}}, environment);
    // Starts with text, so finding no value afterwards proves that the callback ran and reported
    // success.
    std::optional<QString> error = QString("not called");
    // The folder name contains spaces, so a path split by a shell would show up as several
    // bracketed arguments.
    const QString script = folder.write("Tolm for Mac/codex-1.command", "");
    opener.open(script, [&](const std::optional<QString>& result) { error = result; });

    // Checked without waiting: the callback has to run before open returns.
    EXPECT_EQ(error, std::nullopt);
    ASSERT_TRUE(tolm::testing::waitUntil([&] { return QFile::exists(record); }));
    EXPECT_EQ(folder.read("arguments"), "[-e][" + script.toUtf8() + "]:7");
}

TEST(DesktopTerminalOpenerTest, ReportsWhenNoEmulatorIsInstalled) {
    DesktopTerminalOpener opener({{"/nonexistent/terminal", {"-e"}}}, {});
    // Starts empty, the reverse of the test above, so the message can only have come from the
    // callback.
    std::optional<QString> error;
    opener.open("/tmp/script.command", [&](const std::optional<QString>& result) { error = result; });
    EXPECT_EQ(error, "No terminal application was found.");
}

TEST(DesktopTerminalOpenerTest, PassesOnOnlyTheDesktopVariables) {
    QProcessEnvironment from;
    from.insert("DISPLAY", ":0");
    from.insert("HOME", "/home/me");
    from.insert("TOLM_SECRET", "x");
    const QProcessEnvironment environment = DesktopTerminalOpener::desktopEnvironment(from);
    // DISPLAY and HOME pass, while the application's own variable is left out of what the terminal
    // receives.
    EXPECT_EQ(environment.keys(), (QStringList{"DISPLAY", "HOME"}));
}

} // namespace
