/*
 * Checks how the detector picks an executable and a desktop app for each assistant provider,
 * against a temporary home that each test fills with stub programs. The expected results follow an
 * order of preference: a tool on disk beats a copy inside an app, and a newer version folder beats
 * an older one. The tool and claudeBuild helpers return the path of the program they write, so a
 * test can compare it directly with what the detector reports. Desktop apps come from a fake
 * locator instead of the machine's own list.
 */
#include "TolmMac/Connector/AssistantDetector.h"

#include "testsupport/Platform/FakeApplicationLocator.h"
#include "testsupport/TemporaryFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using tolm::AssistantInstall;
using tolm::AssistantProvider;
using tolm::FakeApplicationLocator;
namespace AssistantDetector = tolm::AssistantDetector;

// A home folder laid out by the test.
class DetectionHome : public ::testing::Test {
protected:
    QString home() const { return m_home.path(); }
    QString path(const QString& relative) const { return m_home.filePath(relative); }

    // Sets the owner bits outright, 0700 or 0600, so whether the stub counts as runnable depends
    // on the flag and not on the mode that write left behind.
    QString tool(const QString& relative, bool executable = true) const {
        const QString written = m_home.write(relative, "#!/bin/sh\n");
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
        if (executable) {
            permissions |= QFile::ExeOwner;
        }
        QFile::setPermissions(written, permissions);
        return written;
    }
    void folder(const QString& relative) const { QDir().mkpath(path(relative)); }

    // Lays out version/build/claude.app/... in the download folder. With verified false the
    // program is still written and executable, so the absent marker is the one thing that can
    // disqualify the build.
    QString claudeBuild(const QString& version, const QString& build, bool verified = true) const {
        const QString base = "Library/Application Support/Claude/claude-code/" + version + "/" + build + "/";
        if (verified) {
            m_home.write(base + ".verified", "");
        }
        return tool(base + "claude.app/Contents/MacOS/claude");
    }

    // Returns the path of the .app folder, not of the program, because that is what a locator
    // hands to the detector.
    QString codexApp(const QString& name, const QByteArray& package, const QString& program) const {
        const QString app = name + ".app/Contents/Resources/codex-cli/";
        // Null and empty differ here: a null array writes no package file at all, which is how a
        // caller passing {} gets an app without one.
        if (!package.isNull()) {
            m_home.write("Applications/" + app + "codex-package.json", package);
        }
        if (!program.isEmpty()) {
            tool("Applications/" + app + program);
        }
        return path("Applications/" + name + ".app");
    }

    tolm::testing::TemporaryFolder m_home;
};

// The order is part of the expectation, since the lists are compared element by element. The last
// three folders lie outside the home.
QStringList fixedFolders(const QString& home) {
    return {
        home + "/.local/bin",
        home + "/.npm-global/bin",
        home + "/.volta/bin",
        home + "/.asdf/shims",
        home + "/.local/share/mise/shims",
        home + "/.bun/bin",
        home + "/Library/pnpm",
        home + "/.yarn/bin",
        "/opt/homebrew/bin",
        "/usr/local/bin",
        "/usr/bin",
    };
}

TEST_F(DetectionHome, SearchFoldersAreTheFixedOnesWithoutNvm) {
    EXPECT_EQ(AssistantDetector::searchFolders(home()), fixedFolders(home()));
}

TEST_F(DetectionHome, NvmVersionsFollowNewestFirstAndIgnoreOtherNames) {
    // Text order would put v20.9.0 ahead of v20.10.0, so this pair shows that fields compare as
    // numbers. The name "system" is no version and must not appear in the result.
    for (const char* name : {"v18.20.4", "v20.9.0", "v20.10.0", "system"}) {
        folder(QString(".nvm/versions/node/") + name + "/bin");
    }
    QStringList expected = fixedFolders(home());
    for (const char* name : {"v20.10.0", "v20.9.0", "v18.20.4"}) {
        expected.append(path(QString(".nvm/versions/node/") + name + "/bin"));
    }
    EXPECT_EQ(AssistantDetector::searchFolders(home()), expected);
}

TEST_F(DetectionHome, OnlyTheTwentyNewestNvmVersionsAreSearched) {
    for (int major = 1; major <= 25; ++major) {
        // No bin folder is created inside these versions, yet the expected paths end in /bin: a
        // version folder is enough to be listed.
        folder(QString(".nvm/versions/node/v%1.0.0").arg(major));
    }
    const QStringList folders = AssistantDetector::searchFolders(home());
    // Eleven fixed folders come first, so index 11 is the newest version. Twenty kept out of 25
    // runs from v25 down to v6.
    ASSERT_EQ(folders.size(), 11 + 20);
    EXPECT_EQ(folders[11], path(".nvm/versions/node/v25.0.0/bin"));
    EXPECT_EQ(folders.last(), path(".nvm/versions/node/v6.0.0/bin"));
}

TEST_F(DetectionHome, NothingInstalledStillGivesThreeEmptyEntries) {
    const auto installs = AssistantDetector::detect(home(), FakeApplicationLocator());
    ASSERT_EQ(installs.size(), 3);
    // A provider with nothing found still has its own entry, so callers can look up any provider
    // without treating it as missing.
    for (const AssistantProvider provider : tolm::AssistantProviders::allCases()) {
        EXPECT_EQ(installs.value(provider), (AssistantInstall{provider, {}, {}, {}}));
    }
}

TEST_F(DetectionHome, ExtraPlaceIsTriedBeforeTheSearchFolders) {
    tool(".local/bin/claude");
    // Written second and outside the search folders, yet it must win over the copy in .local/bin.
    const QString preferred = tool(".claude/local/claude");
    const QString agent = tool(".local/bin/cursor-agent");
    // A second copy in a later search folder: .local/bin precedes .bun/bin in the fixed list, so
    // this one loses.
    tool(".bun/bin/cursor-agent");
    const auto installs = AssistantDetector::detect(home(), FakeApplicationLocator());
    EXPECT_EQ(installs.value(AssistantProvider::claude).executable, preferred);
    EXPECT_EQ(installs.value(AssistantProvider::quib).executable, agent);
}

TEST_F(DetectionHome, FoldersAndFilesWithoutExecutePermissionAreSkipped) {
    // A folder normally carries execute bits too, so testing permissions alone would accept this
    // one.
    folder(".local/bin/codex");
    tool(".npm-global/bin/codex", false);
    // The nvm folders come after the fixed ones, so reaching this copy proves that the search went
    // on past both unusable candidates.
    const QString runnable = tool(".nvm/versions/node/v20.0.0/bin/codex");
    EXPECT_FALSE(AssistantDetector::isRunnable(path(".local/bin/codex")));
    EXPECT_FALSE(AssistantDetector::isRunnable(path(".npm-global/bin/codex")));
    const auto installs = AssistantDetector::detect(home(), FakeApplicationLocator());
    EXPECT_EQ(installs.value(AssistantProvider::codex).executable, runnable);
}

TEST_F(DetectionHome, ToolOnDiskWinsOverCodexInsideAnApp) {
    // The app holds a working bin/codex, so the tool on disk wins by preference and not for lack
    // of an alternative. The app is still reported, but the bundled name stays unset.
    const QString app = codexApp("ChatGPT", {}, "bin/codex");
    const QString onDisk = tool(".volta/bin/codex");
    const auto installs =
        AssistantDetector::detect(home(), FakeApplicationLocator({{"com.openai.chat", app}}));
    EXPECT_EQ(installs.value(AssistantProvider::codex),
              (AssistantInstall{AssistantProvider::codex, onDisk, app, std::nullopt}));
}

TEST_F(DetectionHome, CodexInsideChatGPTIsFoundWithTheAppsName) {
    // The entrypoint leads away from bin/codex, so the path found can only come from reading the
    // package file.
    const QString app = codexApp("ChatGPT", R"({"entrypoint": "dist/codex-cli"})", "dist/codex-cli");
    const auto installs =
        AssistantDetector::detect(home(), FakeApplicationLocator({{"com.openai.chat", app}}));
    EXPECT_EQ(
        installs.value(AssistantProvider::codex),
        (AssistantInstall{AssistantProvider::codex, app + "/Contents/Resources/codex-cli/dist/codex-cli", app,
                          QString("ChatGPT")}));
}

TEST_F(DetectionHome, TheCodexAppComesBeforeChatGPT) {
    const QString chat = codexApp("ChatGPT", {}, "bin/codex");
    const QString codex = codexApp("Codex", {}, "bin/codex");
    // ChatGPT is listed first, so the expected order has to come from the detector and not from
    // the order of this list.
    const FakeApplicationLocator locator({{"com.openai.chat", chat}, {"com.openai.codex", codex}});
    EXPECT_EQ(AssistantDetector::desktopApps(AssistantProvider::codex, locator), (QStringList{codex, chat}));
    const auto installs = AssistantDetector::detect(home(), locator);
    EXPECT_EQ(installs.value(AssistantProvider::codex).desktopApp, codex);
    EXPECT_EQ(installs.value(AssistantProvider::codex).bundledIn, "Codex");
}

// One package file and what codexInApp should make of it. An empty program means that the row adds
// no file beyond the bin/codex which the test itself writes.
struct PackageRow {
    const char* name;
    QByteArray package;
    QString program;
    // Relative to the package folder; empty when the app yields nothing.
    QString expected;
    // GoogleTest finds this by argument lookup and prints the row's name in failures instead of
    // its raw bytes.
    friend void PrintTo(const PackageRow& row, std::ostream* out) { *out << row.name; }
};

class CodexPackage : public DetectionHome, public ::testing::WithParamInterface<PackageRow> {};

TEST_P(CodexPackage, ReadsTheEntrypoint) {
    const PackageRow& row = GetParam();
    // The default program exists in every row. A row that expects nothing therefore shows that a
    // refused or missing entrypoint does not fall back to bin/codex.
    tool("Applications/ChatGPT.app/Contents/Resources/codex-cli/bin/codex");
    const QString app = codexApp("ChatGPT", row.package, row.program);
    const auto found = AssistantDetector::codexInApp(app);
    if (row.expected.isEmpty()) {
        EXPECT_EQ(found, std::nullopt);
    } else {
        EXPECT_EQ(found, app + "/Contents/Resources/codex-cli/" + row.expected);
    }
}

// An absent or unparsable file, a non-object and a non-string entrypoint fall back to bin/codex,
// while a string that breaks the path rules yields nothing. PlainRelative expects "./lib//codex"
// back as written, without tidying. Tab and Delete are JSON escapes, so the control character
// appears only after parsing. The names become test names, so they must be unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Rows, CodexPackage,
    ::testing::Values(PackageRow{"NoPackageFile", QByteArray(), "", "bin/codex"},
                      PackageRow{"NotJSON", "entrypoint", "", "bin/codex"},
                      PackageRow{"NotAnObject", "[1]", "", "bin/codex"},
                      PackageRow{"NumberFallsBack", R"({"entrypoint": 7})", "", "bin/codex"},
                      PackageRow{"PlainRelative", R"({"entrypoint": "./lib//codex"})", "lib/codex",
                                 "./lib//codex"},
                      PackageRow{"ParentFolder", R"({"entrypoint": "../../tool"})", "", ""},
                      PackageRow{"Absolute", R"({"entrypoint": "/usr/bin/tool"})", "", ""},
                      PackageRow{"Tab", "{\"entrypoint\": \"bin/co\\tdex\"}", "", ""},
                      PackageRow{"Delete", "{\"entrypoint\": \"bin/co\\u007fdex\"}", "", ""},
                      PackageRow{"TooLong", "{\"entrypoint\": \"" + QByteArray(201, 'a') + "\"}", "", ""},
                      PackageRow{"MissingProgram", R"({"entrypoint": "bin/absent"})", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlainRelativePath, AcceptsTwoHundredCharactersAndRefusesMore) {
    EXPECT_TRUE(AssistantDetector::isPlainRelativePath(QString(200, u'a')));
    // Each of these characters takes two bytes in UTF-8, 400 in all, so the limit counts
    // characters and not bytes.
    EXPECT_TRUE(AssistantDetector::isPlainRelativePath(QString(200, QChar(0x00E9))));
    EXPECT_FALSE(AssistantDetector::isPlainRelativePath(QString(201, u'a')));
    EXPECT_FALSE(AssistantDetector::isPlainRelativePath(""));
    // Only a component that is exactly ".." is refused; "..b" is an ordinary name.
    EXPECT_TRUE(AssistantDetector::isPlainRelativePath("a/..b/c"));
    EXPECT_FALSE(AssistantDetector::isPlainRelativePath("a//../b"));
}

TEST_F(DetectionHome, NewestVerifiedClaudeBuildWins) {
    claudeBuild("2.0.9", "build");
    const QString newest = claudeBuild("2.0.10", "build");
    // Both this name and "v9.0" would outrank 2.0.10 if their leading numbers counted, so the
    // whole name has to be numeric.
    claudeBuild("2.1-beta", "build");
    claudeBuild("v9.0", "build");
    EXPECT_EQ(AssistantDetector::newestClaudeCode(path("Library/Application Support/Claude/claude-code")),
              newest);
}

TEST_F(DetectionHome, UnverifiedOrIncompleteBuildsArePassedOver) {
    // Three unusable builds of the newer version follow: one without a marker, one with a marker
    // but no program, and one complete but in a hidden folder. None of them may stop the search
    // from reaching 2.9.
    claudeBuild("3.0.0", "a", false);
    folder("Library/Application Support/Claude/claude-code/3.0.0/b");
    m_home.write("Library/Application Support/Claude/claude-code/3.0.0/b/.verified", "");
    claudeBuild("3.0.0", ".hidden");
    const QString older = claudeBuild("2.9", "z");
    EXPECT_EQ(AssistantDetector::newestClaudeCode(path("Library/Application Support/Claude/claude-code")),
              older);
}

TEST_F(DetectionHome, BuildsInOneVersionAreTriedInNameOrder) {
    // Created before "a", so the order of creation cannot explain the result.
    claudeBuild("1.0.0", "b");
    const QString first = claudeBuild("1.0.0", "a");
    EXPECT_EQ(AssistantDetector::newestClaudeCode(path("Library/Application Support/Claude/claude-code")),
              first);
}

TEST_F(DetectionHome, OnlyTheTenNewestClaudeVersionsAreLookedAt) {
    // This is the only verified build, but with 1.1 to 1.10 above it, it is the eleventh version
    // and falls outside the ten examined.
    const QString oldest = claudeBuild("1.0", "build");
    for (int minor = 1; minor <= 10; ++minor) {
        claudeBuild(QString("1.%1").arg(minor), "build", false);
    }
    EXPECT_EQ(AssistantDetector::newestClaudeCode(path("Library/Application Support/Claude/claude-code")),
              std::nullopt);
    QFile::remove(
        path("Library/Application Support/Claude/claude-code/1.10/build/claude.app/Contents/MacOS/claude"));
    // With 1.10 gone, 1.0 becomes the tenth version and is found. The limit counts version
    // folders, whether or not they hold a usable build.
    QDir(path("Library/Application Support/Claude/claude-code/1.10")).removeRecursively();
    EXPECT_EQ(AssistantDetector::newestClaudeCode(path("Library/Application Support/Claude/claude-code")),
              oldest);
}

TEST_F(DetectionHome, ClaudeBuildsAreFoundWithoutTheClaudeApp) {
    const QString build = claudeBuild("2.0.1", "x");
    const auto installs = AssistantDetector::detect(home(), FakeApplicationLocator());
    // A downloaded build is labelled "the Claude app" even though no desktop app was located, so
    // the label does not depend on the desktop app field.
    EXPECT_EQ(installs.value(AssistantProvider::claude),
              (AssistantInstall{AssistantProvider::claude, build, std::nullopt, QString("the Claude app")}));
}

TEST_F(DetectionHome, DesktopAppIsReportedBesideAToolOnDisk) {
    const QString claude = tool(".local/bin/claude");
    // The test never creates these app paths; the detector is expected to report them as the
    // locator gives them.
    const FakeApplicationLocator locator({{"com.anthropic.claudefordesktop", "/Applications/Claude.app"},
                                          {"com.todesktop.230313mzl4w4u92", "/Applications/Cursor.app"}});
    const auto installs = AssistantDetector::detect(home(), locator);
    EXPECT_EQ(installs.value(AssistantProvider::claude),
              (AssistantInstall{AssistantProvider::claude, claude, QString("/Applications/Claude.app"),
                                std::nullopt}));
    // An app without a tool leaves the executable unset but is still reported.
    EXPECT_EQ(installs.value(AssistantProvider::quib),
              (AssistantInstall{AssistantProvider::quib, std::nullopt, QString("/Applications/Cursor.app"),
                                std::nullopt}));
}

} // namespace
