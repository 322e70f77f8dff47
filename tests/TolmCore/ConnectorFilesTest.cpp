/*
 * Checks how the connector's JSON files are read, where its files live, and how the run preference
 * is written to disk. Decoding is strict about known members: one wrong type anywhere voids the
 * whole file, while extra members are ignored. The write tests work on real folders under a
 * temporary home and look at modes, inodes and directory listings, because the content alone would
 * not show a needless rewrite or a leftover file. The preference tests go through the folder
 * creation and file comparison of QuibRunPreference, and the AtomicFile tests provoke failures at
 * two different stages of a write.
 */
#include "TolmCore/AtomicFile.h"
#include "TolmCore/ConnectorBundleMarker.h"
#include "TolmCore/ConnectorConfigFile.h"
#include "TolmCore/ConnectorPaths.h"
#include "TolmCore/ConnectorStatusFile.h"
#include "TolmCore/QuibRunPreference.h"
#include "testsupport/TemporaryFolder.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <system_error>

namespace {

using tolm::ConnectorBundleMarker;
using tolm::ConnectorConfigFile;
using tolm::ConnectorStatusFile;

enum class FileKind { config, status, marker };

// Reduces the three file types to a plain yes or no, so that one table can hold the rows for all
// of them. The values that were read are checked by separate tests.
bool readable(FileKind kind, const char* json) {
    const QByteArray bytes(json);
    switch (kind) {
    case FileKind::config:
        return ConnectorConfigFile::fromJSON(bytes).has_value();
    case FileKind::status:
        return ConnectorStatusFile::fromJSON(bytes).has_value();
    case FileKind::marker:
        return ConnectorBundleMarker::fromJSON(bytes).has_value();
    }
    // Each enumerator returns above, so this is reached only by a value outside the enum. Without
    // it, control could run off the end of a function that must return a value.
    return false;
}

struct DecodeRow {
    const char* name;
    FileKind kind;
    const char* json;
    bool readable;
    friend void PrintTo(const DecodeRow& row, std::ostream* out) { *out << row.name; }
};

class StrictFileDecoding : public ::testing::TestWithParam<DecodeRow> {};

TEST_P(StrictFileDecoding, ReadsOrVoidsTheWholeFile) {
    EXPECT_EQ(readable(GetParam().kind, GetParam().json), GetParam().readable);
}

// A macro and not a constant, because adjacent string literals are joined only when they are
// literals. It has no braces: a row puts "{" before it and its own members and "}" after it.
#define CONFIG_BASE R"("version":1,"baseURL":"https://api.example")"

// Null counts as missing, so it is fine for the optional approval but voids the file for the
// required deviceId. Whole numbers are judged by value and not by spelling: 2.0 passes as a
// version and 1.5 does not. The pid 1e30 is whole but far above the 64-bit maximum of about
// 9.2e18. Flags take only true or false, never 0 or 1. One bad session voids the file even when
// the session before it is good, whereas an unfamiliar provider name is no error.
INSTANTIATE_TEST_SUITE_P(
    Table, StrictFileDecoding,
    ::testing::Values(
        DecodeRow{"configMinimal", FileKind::config, "{" CONFIG_BASE R"(,"credentials":{"deviceId":"d"}})",
                  true},
        DecodeRow{"configExtraMembersEverywhere", FileKind::config,
                  "{" CONFIG_BASE
                  R"(,"x":[1],"credentials":{"deviceId":"d","secret":"s"},"approval":{"code":"123","y":{}}})",
                  true},
        DecodeRow{"configWithoutCredentials", FileKind::config, "{" CONFIG_BASE "}", false},
        DecodeRow{"configCredentialsWithoutDeviceId", FileKind::config,
                  "{" CONFIG_BASE R"(,"credentials":{}})", false},
        DecodeRow{"configNullDeviceId", FileKind::config,
                  "{" CONFIG_BASE R"(,"credentials":{"deviceId":null}})", false},
        DecodeRow{"configWithoutVersion", FileKind::config,
                  R"({"baseURL":"https://api.example","credentials":{"deviceId":"d"}})", false},
        DecodeRow{"configFractionalVersion", FileKind::config,
                  R"({"version":1.5,"baseURL":"b","credentials":{"deviceId":"d"}})", false},
        DecodeRow{"configIntegralDoubleVersion", FileKind::config,
                  R"({"version":2.0,"baseURL":"b","credentials":{"deviceId":"d"}})", true},
        DecodeRow{"configVersionAsText", FileKind::config,
                  R"({"version":"1","baseURL":"b","credentials":{"deviceId":"d"}})", false},
        DecodeRow{"configDeviceIdAsNumber", FileKind::config,
                  "{" CONFIG_BASE R"(,"credentials":{"deviceId":7}})", false},
        DecodeRow{"configCredentialsAsText", FileKind::config, "{" CONFIG_BASE R"(,"credentials":"d"})",
                  false},
        DecodeRow{"configApprovalNull", FileKind::config,
                  "{" CONFIG_BASE R"(,"credentials":{"deviceId":"d"},"approval":null})", true},
        DecodeRow{"configApprovalCodeAsNumber", FileKind::config,
                  "{" CONFIG_BASE R"(,"credentials":{"deviceId":"d"},"approval":{"code":123}})", false},
        DecodeRow{"configExpiresAtAsText", FileKind::config,
                  "{" CONFIG_BASE R"(,"credentials":{"deviceId":"d"},"approval":{"expiresAt":"soon"}})",
                  false},
        DecodeRow{"configUpdatePolicyAsFlag", FileKind::config,
                  "{" CONFIG_BASE R"(,"credentials":{"deviceId":"d"},"updatePolicy":true})", false},
        DecodeRow{"statusEmptyObject", FileKind::status, "{}", true},
        DecodeRow{"statusTopLevelArray", FileKind::status, "[]", false},
        DecodeRow{"statusNotJSON", FileKind::status, "{\"pid\":", false},
        DecodeRow{"statusTrailingGarbage", FileKind::status, "{} x", false},
        DecodeRow{"statusEmptyBytes", FileKind::status, "", false},
        DecodeRow{"statusInvalidUtf8", FileKind::status, "{\"state\":\"\xff\"}", false},
        DecodeRow{"statusFractionalPid", FileKind::status, R"({"pid":12.5})", false},
        DecodeRow{"statusPidAsText", FileKind::status, R"({"pid":"12"})", false},
        DecodeRow{"statusPidAsFlag", FileKind::status, R"({"pid":true})", false},
        DecodeRow{"statusPidBeyond64Bits", FileKind::status, R"({"pid":1e30})", false},
        DecodeRow{"statusUpdatedAtAsText", FileKind::status, R"({"updatedAt":"1700000000000"})", false},
        DecodeRow{"statusConnectedAsNumber", FileKind::status, R"({"connected":1})", false},
        DecodeRow{"statusStateAsNumber", FileKind::status, R"({"state":3})", false},
        DecodeRow{"statusNullMembers", FileKind::status, R"({"pid":null,"state":null,"sessions":null})",
                  true},
        DecodeRow{"statusSessionsAsObject", FileKind::status, R"({"sessions":{}})", false},
        DecodeRow{
            "statusSessionWithoutId", FileKind::status,
            R"({"state":"connected","pid":42,"sessions":[{"id":"a","provider":"codex"},{"provider":"codex"}]})",
            false},
        DecodeRow{"statusSessionConnectedAsText", FileKind::status,
                  R"({"state":"connected","sessions":[{"id":"a","provider":"codex","connected":"true"}]})",
                  false},
        DecodeRow{"statusSessionNullElement", FileKind::status, R"({"sessions":[null]})", false},
        DecodeRow{"statusSessionUnknownProvider", FileKind::status,
                  R"({"sessions":[{"id":"a","provider":"gemini","title":null}]})", true},
        DecodeRow{"statusSetupWithoutProvider", FileKind::status,
                  R"({"integrationSetup":[{"configured":true}]})", false},
        DecodeRow{"statusSetupFlagAsNumber", FileKind::status,
                  R"({"integrationSetup":[{"provider":"codex","changed":0}]})", false},
        DecodeRow{"markerVersion", FileKind::marker, R"({"version":"1.4.0","other":1})", true},
        DecodeRow{"markerWithoutVersion", FileKind::marker, "{}", false},
        DecodeRow{"markerVersionAsNumber", FileKind::marker, R"({"version":1})", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The values are chosen to show loss in conversion. The code "042" would lose its zero if it were
// read as a number, and the half millisecond in expiresAt would vanish in an integer.
TEST(ConnectorConfigFile, ReadsEveryMember) {
    const auto file = ConnectorConfigFile::fromJSON(
        R"({"version":3,"baseURL":"https://api.example","updatePolicy":"automatic",
            "credentials":{"deviceId":"dev-1","token":"t"},
            "approval":{"code":"042","ownerEmail":"a@example.com","expiresAt":1700000000000.5}})");
    // Stops the test here when decoding failed, since the lines below dereference the optional.
    ASSERT_TRUE(file);
    EXPECT_EQ(file->version, 3);
    EXPECT_EQ(file->baseURL, QStringLiteral("https://api.example"));
    EXPECT_EQ(file->deviceId(), QStringLiteral("dev-1"));
    EXPECT_EQ(file->updatePolicy, QStringLiteral("automatic"));
    ASSERT_TRUE(file->approval);
    EXPECT_EQ(file->approval->code, QStringLiteral("042"));
    EXPECT_EQ(file->approval->ownerEmail, QStringLiteral("a@example.com"));
    EXPECT_EQ(file->approval->expiresAt, 1700000000000.5);
}

TEST(ConnectorConfigFile, NullAndMissingApprovalAreBothEmpty) {
    const auto withNull = ConnectorConfigFile::fromJSON(
        R"({"version":1,"baseURL":"b","credentials":{"deviceId":"d"},"approval":null})");
    const auto without =
        ConnectorConfigFile::fromJSON(R"({"version":1,"baseURL":"b","credentials":{"deviceId":"d"}})");
    ASSERT_TRUE(withNull && without);
    EXPECT_FALSE(withNull->approval);
    // Both files must also compare equal, so a null approval leaves no trace that would make a
    // file look changed.
    EXPECT_EQ(*withNull, *without);
}

TEST(ConnectorStatusFile, ReadsListsInOrderAndKeepsUnknownProviders) {
    const auto file = ConnectorStatusFile::fromJSON(
        R"({"version":"2.0.1","pid":4321,"parentPid":1,"updatedAt":1700000000000,"state":"connected",
            "connected":true,"eventGap":false,
            "sessions":[{"id":"s1","provider":"claude","cwd":"/w","connected":true},
                        {"id":"s2","provider":"gemini"}],
            "integrationSetup":[{"provider":"codex","configured":true,"needsReload":true,"error":""}]})");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->pid, 4321);
    EXPECT_EQ(file->updatedAt, 1700000000000.0);
    ASSERT_TRUE(file->sessions);
    ASSERT_EQ(file->sessions->size(), 2);
    EXPECT_EQ(file->sessions->at(0).cwd, QStringLiteral("/w"));
    // Compares with true instead of using EXPECT_TRUE, which would only ask whether the optional
    // holds a value and would pass for false as well.
    EXPECT_EQ(file->sessions->at(0).connected, true);
    EXPECT_EQ(file->sessions->at(1).provider, QStringLiteral("gemini"));
    EXPECT_FALSE(file->sessions->at(1).title);
    ASSERT_TRUE(file->integrationSetup);
    EXPECT_EQ(file->integrationSetup->at(0).error, QString());
    // A missing flag stays empty and is not read as false, so callers can tell "not reported" from
    // "no".
    EXPECT_FALSE(file->integrationSetup->at(0).changed);
}

TEST(ConnectorStatusFile, EmptyObjectHasEveryFieldEmpty) {
    const auto file = ConnectorStatusFile::fromJSON("{}");
    ASSERT_TRUE(file);
    // Compares with a default-constructed file, so a field that got a made-up default during
    // decoding would show up here.
    EXPECT_EQ(*file, ConnectorStatusFile{});
}

// Without normalising, the second home would give paths with a double slash, and the two objects
// would compare unequal although they mean the same folder.
TEST(ConnectorPaths, TrailingSeparatorGivesTheSamePaths) {
    const tolm::ConnectorPaths plain(QStringLiteral("/home/me"));
    const tolm::ConnectorPaths trailing(QStringLiteral("/home/me/"));
    EXPECT_EQ(plain, trailing);
    const QString support = QStringLiteral("/home/me/Library/Application Support/TolmConnector");
    for (const auto& paths : {plain, trailing}) {
        EXPECT_EQ(paths.configDirectory(), support);
        EXPECT_EQ(paths.config(), support + QStringLiteral("/config.json"));
        EXPECT_EQ(paths.status(), support + QStringLiteral("/status.json"));
        EXPECT_EQ(paths.current(), support + QStringLiteral("/current"));
        EXPECT_EQ(paths.bundleMarker(), support + QStringLiteral("/current/.tolm-bundle.json"));
        EXPECT_EQ(paths.node(), support + QStringLiteral("/current/runtime/node"));
        EXPECT_EQ(paths.cli(), support + QStringLiteral("/current/connector/cli.mjs"));
        EXPECT_EQ(paths.command(), QStringLiteral("/home/me/.local/bin/tolm-connector"));
        EXPECT_EQ(paths.launchAgent(),
                  QStringLiteral("/home/me/Library/LaunchAgents/com.ardenfel.connector.plist"));
    }
    // The preference builds its path separately from ConnectorPaths, so this keeps both pointing
    // at the same support folder.
    EXPECT_EQ(tolm::QuibRunPreference::file(QStringLiteral("/home/me/")),
              support + QStringLiteral("/quib-run.json"));
}

// The mask keeps the permission, setuid, setgid and sticky bits and drops the file type, so
// results compare directly with octal modes. EXPECT is used because the fatal ASSERT macros need a
// function returning void. If stat fails, the zeroed struct yields mode 0 and the failure is
// already recorded.
mode_t modeOf(const QString& path) {
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}

// GoogleTest builds a new fixture object for each test, so folders and modes left by one test do
// not reach the next.
class QuibRunPreferenceWrite : public ::testing::Test {
protected:
    tolm::testing::TemporaryFolder home;
    QString support() const {
        return home.filePath(QStringLiteral("Library/Application Support/TolmConnector"));
    }
};

TEST_F(QuibRunPreferenceWrite, CreatesMissingFoldersPrivateAndWritesCompactly) {
    // Under this mask a plain mkdir with 0777 would give 0755, so finding 0700 proves that the
    // write asks for private folders itself. The mask belongs to the whole process and is put back
    // before the checks.
    const mode_t previous = ::umask(022);
    tolm::QuibRunPreference::write(false, home.path());
    ::umask(previous);

    EXPECT_EQ(modeOf(home.filePath(QStringLiteral("Library"))), 0700u);
    EXPECT_EQ(modeOf(home.filePath(QStringLiteral("Library/Application Support"))), 0700u);
    EXPECT_EQ(modeOf(support()), 0700u);
    EXPECT_EQ(home.read(QStringLiteral("Library/Application Support/TolmConnector/quib-run.json")),
              QByteArray(R"({"runWithoutAsking":false})"));
    // Hidden entries are listed too, so a temporary file with a leading dot would be noticed.
    EXPECT_EQ(QDir(support()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("quib-run.json")});
}

TEST_F(QuibRunPreferenceWrite, ExistingFolderKeepsItsModeAndSecondWriteReplacesTheFirst) {
    ASSERT_TRUE(QDir().mkpath(support()));
    // The mode is set explicitly, so it does not depend on the umask. It must differ from the 0700
    // given to new folders, or a write that tightened existing folders would go unseen.
    ASSERT_EQ(::chmod(QFile::encodeName(support()).constData(), 0755), 0);

    tolm::QuibRunPreference::write(false, home.path());
    tolm::QuibRunPreference::write(true, home.path());

    EXPECT_EQ(modeOf(support()), 0755u);
    EXPECT_EQ(home.read(QStringLiteral("Library/Application Support/TolmConnector/quib-run.json")),
              QByteArray(R"({"runWithoutAsking":true})"));
    EXPECT_EQ(QDir(support()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("quib-run.json")});
}

// Tells a replaced file from an untouched one. A replacement is a new file that exists beside the
// old one before the rename, so the two cannot share an inode number.
ino_t inodeOf(const QString& path) {
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_ino;
}

TEST_F(QuibRunPreferenceWrite, RewritesOnlyWhenTheContentChanges) {
    const QString file = tolm::QuibRunPreference::file(home.path());
    struct Row {
        const char* name;
        QByteArray before;
        bool value;
        bool rewritten;
    };
    // The comparison is by bytes and not by meaning, so the same value with other spacing is
    // written again. The last row starts with exactly the new content. Reading only as many bytes
    // as are to be written would take it for unchanged.
    const Row rows[] = {
        {"same value", R"({"runWithoutAsking":true})", true, false},
        {"other value", R"({"runWithoutAsking":false})", true, true},
        {"same value spelled otherwise", "{\"runWithoutAsking\": true}\n", true, true},
        {"longer file starting alike", R"({"runWithoutAsking":true}  )", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // mkpath also succeeds when the folder exists, so the rows after the first can repeat this
        // step.
        ASSERT_TRUE(QDir().mkpath(support()));
        QFile existing(file);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly | QIODevice::Truncate));
        existing.write(row.before);
        // Closing flushes the buffered bytes. Otherwise the write below could compare against an
        // incomplete file.
        existing.close();
        const ino_t before = inodeOf(file);

        tolm::QuibRunPreference::write(row.value, home.path());

        EXPECT_EQ(inodeOf(file) != before, row.rewritten);
        EXPECT_EQ(home.read(QStringLiteral("Library/Application Support/TolmConnector/quib-run.json")),
                  row.value ? QByteArray(R"({"runWithoutAsking":true})")
                            : QByteArray(R"({"runWithoutAsking":false})"));
    }
}

// The System flag adds entries such as sockets, pipes and broken links, so that the listing shows
// whatever a failed write left behind.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
}

TEST(AtomicFile, FailureThrowsKeepsThePreviousFileAndLeavesNoTemporaryFile) {
    tolm::testing::TemporaryFolder folder;
    // Long enough that the file itself fits in a name but its temporary sibling does not.
    const QString name = QString(250, u'p');
    const QString target = folder.write(name, "previous");
    EXPECT_THROW(tolm::AtomicFile::write(target, "next"), std::system_error);
    EXPECT_EQ(folder.read(name), QByteArray("previous"));
    EXPECT_EQ(entries(folder.path()), QStringList{name});
}

// Here the temporary file can be created, and the failure comes later, because a file cannot be
// renamed over a folder. The clean-up must therefore run after a failed rename as well.
TEST(AtomicFile, FailedReplaceRemovesTheTemporaryFile) {
    tolm::testing::TemporaryFolder folder;
    // Writing a file inside creates the folder "taken", whose path then serves as the target.
    const QString target = folder.write(QStringLiteral("taken/inside"), "x");
    EXPECT_THROW(tolm::AtomicFile::write(QFileInfo(target).path(), "next"), std::system_error);
    EXPECT_EQ(entries(folder.path()), QStringList{QStringLiteral("taken")});
}

TEST_F(QuibRunPreferenceWrite, AFileWhereAFolderBelongsIsAnError) {
    // The name of the first folder on the path is taken by a regular file, so the folders below it
    // cannot be made. The caller must see this as an exception and not as a silently lost
    // preference.
    home.write(QStringLiteral("Library"), "not a folder");
    EXPECT_THROW(tolm::QuibRunPreference::write(false, home.path()), std::system_error);
}

} // namespace
