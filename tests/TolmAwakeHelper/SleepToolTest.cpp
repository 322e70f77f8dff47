/*
 * Runs the built sleep tool as a child process against a shell script standing in for systemctl,
 * then checks the exit status, the output and the files the script leaves behind. One table pairs
 * command lines with the exact systemctl call expected, the other pairs unit states with the
 * setting printed. The script reads its fail and state files when it is called, so a test has to
 * write them before run(). The fixture is built anew for each test, so recorded calls do not carry
 * over.
 */
#include "testsupport/TemporaryFolder.h"

#include <QProcess>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using tolm::testing::TemporaryFolder;

// The Linux sleep tool against a fake systemctl found first on its PATH: the fake records its arguments
// and environment, prints the unit state kept in a file and fails when told to.
class SleepTool : public ::testing::Test {
protected:
    void SetUp() override {
        // The script finds its folder through $0, so it needs no extra variable in the environment
        // under test. It drops PWD, SHLVL and _ because the shell may set these itself. Recording
        // comes before the fail check, so failing calls are logged too.
        const QString systemctl = folder.write(
            QStringLiteral("bin/systemctl"),
            "#!/bin/sh\n"
            "dir=$(dirname \"$0\")/..\n"
            "echo \"$*\" >> \"$dir/calls\"\n"
            "env | grep -v '^PWD=' | grep -v '^SHLVL=' | grep -v '^_=' | sort > \"$dir/environment\"\n"
            "[ -e \"$dir/fail\" ] && exit 1\n"
            "[ \"$1\" = is-enabled ] && cat \"$dir/state\"\n"
            "exit 0\n");
        ::chmod(systemctl.toLocal8Bit().constData(), 0755);
    }

    // Runs the tool; returns its exit status and keeps its output.
    int run(const QStringList& arguments) {
        QProcess tool;
        // Starts empty and inherits nothing, so the tool sees just the two variables inserted
        // below.
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"),
                           folder.filePath(QStringLiteral("bin")) + QStringLiteral(":/usr/bin:/bin"));
        // A marker that must not reach systemctl; the whole recorded environment is compared, so a
        // leak would show.
        environment.insert(QStringLiteral("TOLM_NOT_FOR_SYSTEMCTL"), QStringLiteral("1"));
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral(TOLM_SLEEP_TOOL), arguments);
        EXPECT_TRUE(tool.waitForFinished(20000));
        output = tool.readAllStandardOutput();
        // A crash gives -1, which no normal exit status can equal.
        return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    }

    TemporaryFolder folder;
    QByteArray output;
};

// The fake joins its arguments with spaces, so the order of the targets matters in the comparison.
const QByteArray sleepTargets =
    "sleep.target suspend.target hibernate.target hybrid-sleep.target suspend-then-hibernate.target";

struct SwitchRow {
    const char* name;
    QStringList arguments;
    QByteArray systemctlCall; // empty: systemctl is not run
    friend void PrintTo(const SwitchRow& row, std::ostream* out) { *out << row.name; }
};

class SleepToolSwitch : public SleepTool, public ::testing::WithParamInterface<SwitchRow> {};

TEST_P(SleepToolSwitch, RunsSystemctlWithAFixedCommandLine) {
    const SwitchRow& row = GetParam();
    EXPECT_EQ(run(row.arguments), row.systemctlCall.isEmpty() ? 64 : 0);
    EXPECT_EQ(folder.read(QStringLiteral("calls")),
              row.systemctlCall.isEmpty() ? "" : row.systemctlCall + "\n");
    if (!row.systemctlCall.isEmpty()) {
        // The fake was found through the test's PATH yet receives one without the test's folder,
        // so the tool must replace the environment it passes on.
        EXPECT_EQ(folder.read(QStringLiteral("environment")), "PATH=/usr/bin:/bin:/usr/sbin:/sbin\n");
        // From here the fake exits with 1, and the tool has to report 1 instead of success.
        folder.write(QStringLiteral("fail"), "");
        EXPECT_EQ(run(row.arguments), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SleepToolSwitch,
    ::testing::Values(
        SwitchRow{"disable", {"-a", "disablesleep", "1"}, "mask --runtime --quiet " + sleepTargets},
        SwitchRow{"enable", {"-a", "disablesleep", "0"}, "unmask --runtime --quiet " + sleepTargets},
        SwitchRow{"sleepNow", {"sleepnow"}, "suspend"},
        SwitchRow{"otherValue", {"-a", "disablesleep", "2"}, {}},
        SwitchRow{"otherCommand", {"-a", "sleep", "1"}, {}}, SwitchRow{"nothing", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ReadRow {
    const char* name;
    QByteArray unitState;
    int status;
    // Not compared when status is not 0, as the output must then be empty.
    const char* disabled; // the SleepDisabled value printed
    friend void PrintTo(const ReadRow& row, std::ostream* out) { *out << row.name; }
};

class SleepToolRead : public SleepTool, public ::testing::WithParamInterface<ReadRow> {};

// For example, "masked-runtime" gives status 0 and a SleepDisabled value of 1. An empty answer
// gives status 1 although the fake itself exits with 0.
TEST_P(SleepToolRead, PrintsTheSettingAsPmsetDoes) {
    folder.write(QStringLiteral("state"), GetParam().unitState);
    EXPECT_EQ(run({QStringLiteral("-g")}), GetParam().status);
    EXPECT_EQ(folder.read(QStringLiteral("calls")), "is-enabled suspend.target\n");
    if (GetParam().status == 0) {
        EXPECT_EQ(output,
                  QByteArray("System-wide power settings:\n SleepDisabled\t\t") + GetParam().disabled + "\n");
    } else {
        EXPECT_TRUE(output.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SleepToolRead,
                         ::testing::Values(ReadRow{"masked", "masked\n", 0, "1"},
                                           ReadRow{"maskedForThisBoot", "masked-runtime\n", 0, "1"},
                                           ReadRow{"static", "static\n", 0, "0"},
                                           ReadRow{"enabled", "enabled\n", 0, "0"},
                                           ReadRow{"noAnswer", "", 1, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
