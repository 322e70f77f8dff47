/*
 * Checks how a snapshot of assistant sessions and a list of saved folders become an ordered list
 * of projects, one per folder. The tests start with cleaning and showing paths, go on to
 * ProjectCatalog::build(), which groups, filters and sorts, and end with preferredSession(), which
 * picks one session from a project. A shared helper makes a ready, connected session, so a case
 * states just the fields it depends on.
 */
#include "TolmCore/ProjectCatalog.h"

#include <gtest/gtest.h>

namespace {

using namespace tolm;

// The defaults describe a session that can take a request. Designated initializers must follow the
// order of these fields, so moving one breaks calls such as {.id = "s2", .cwd = " /w/a/ ",
// .provider = AssistantProvider::codex}.
struct SessionShape {
    QString deviceId = "d1";
    QString id = "s1";
    QString cwd = "/w/app";
    MacSessionState state = MacSessionState::ready;
    bool connected = true;
    AssistantProvider provider = AssistantProvider::claude;
};

MacSession session(const SessionShape& shape) {
    MacSession made;
    made.id = shape.id;
    made.deviceId = shape.deviceId;
    made.provider = shape.provider;
    made.title = "t";
    made.cwd = shape.cwd;
    made.state = shape.state;
    made.connected = shape.connected;
    return made;
}

// Reduces a result to its folders, so a test can check grouping and order in one comparison.
QStringList paths(const QList<ProjectSummary>& projects) {
    QStringList result;
    for (const ProjectSummary& project : projects) {
        result.append(project.path);
    }
    return result;
}

struct TextRow {
    const char* name;
    QString input;
    QString expected;
    friend void PrintTo(const TextRow& row, std::ostream* out) { *out << row.name; }
};

// GoogleTest needs these names to be unique within a suite and made of ASCII letters, digits and
// underscores, so row names can't hold spaces or hyphens.
const auto rowName = [](const auto& info) { return std::string(info.param.name); };

class ProjectNormalize : public ::testing::TestWithParam<TextRow> {};

// An empty result is the answer for input that is no usable absolute path: relative, starting with
// "~", blank, or holding a NUL.
TEST_P(ProjectNormalize, GivesTheStandardAbsolutePathOrNothing) {
    EXPECT_EQ(ProjectCatalog::normalize(GetParam().input), GetParam().expected);
}

// White space at the ends goes, including U+2028 and the no-break space; "." and doubled slashes
// vanish, and ".." removes the folder before it, so "/Users/me/old/../work/." becomes
// "/Users/me/work". At the root ".." has nothing to remove, so "/../x" is "/x". The NUL row gives
// its length, 9 + 1 + 2 = 12, because fromUtf16() without one would stop at the NUL and test a
// plain "/Users/me".
INSTANTIATE_TEST_SUITE_P(
    Table, ProjectNormalize,
    ::testing::Values(TextRow{"spacesAndTrailingSlash", "  /Users/me/work/  ", "/Users/me/work"},
                      TextRow{"lineBreaksAndTabs", QStringLiteral("\n\t/tmp/a\u2028\u00a0"), "/tmp/a"},
                      TextRow{"root", "/", "/"}, TextRow{"onlySlashes", "///", "/"},
                      TextRow{"relative", "work", ""}, TextRow{"tilde", "~/work", ""},
                      TextRow{"empty", "", ""}, TextRow{"blank", " \n ", ""},
                      TextRow{"nulCharacter", QString::fromUtf16(u"/Users/me\0/x", 12), ""},
                      TextRow{"dotAndDoubledSlashes", "/Users/me/./work//x", "/Users/me/work/x"},
                      TextRow{"parentResolved", "/Users/me/old/../work/.", "/Users/me/work"},
                      TextRow{"parentAboveRoot", "/../x", "/x"},
                      TextRow{"otherScriptsKept",
                              QStringLiteral("/home/\u0444\u0430\u0439\u043b \U0001F468\u200D\U0001F469"),
                              QStringLiteral("/home/\u0444\u0430\u0439\u043b \U0001F468\u200D\U0001F469")}),
    rowName);

class ProjectDisplayPath : public ::testing::TestWithParam<TextRow> {};

TEST_P(ProjectDisplayPath, ShowsTheHomeFolderAsTilde) {
    EXPECT_EQ(ProjectCatalog::displayPath(GetParam().input, "/Users/me"), GetParam().expected);
}

// The home folder must match up to a slash or the end of the path: "/Users/me-old/x" begins with
// the same characters but stays as it is. Long paths are not shortened.
INSTANTIATE_TEST_SUITE_P(
    Table, ProjectDisplayPath,
    ::testing::Values(TextRow{"home", "/Users/me", "~"},
                      TextRow{"insideHome", "/Users/me/work/app", "~/work/app"},
                      TextRow{"siblingWithSamePrefix", "/Users/me-old/x", "/Users/me-old/x"},
                      TextRow{"prefixWithoutSlash", "/Users/mex", "/Users/mex"},
                      TextRow{"outsideHome", "/tmp", "/tmp"},
                      TextRow{"longPathInFull", "/opt/" + QString(300, u'x'), "/opt/" + QString(300, u'x')}),
    rowName);

TEST(ProjectDisplayPath, EmptyHomeLeavesEveryPath) {
    EXPECT_EQ(ProjectCatalog::displayPath("/Users/me/work", ""), "/Users/me/work");
    // The empty path equals the empty home here, yet it must not turn into "~".
    EXPECT_EQ(ProjectCatalog::displayPath("", ""), "");
}

class ProjectName : public ::testing::TestWithParam<TextRow> {};

TEST_P(ProjectName, IsTheLastPathComponent) {
    EXPECT_EQ((ProjectSummary{GetParam().input, {}, false}.name()), GetParam().expected);
}

// The root has no last component, so it is its own name, and a trailing slash is skipped: "/a/b/"
// gives "b".
INSTANTIATE_TEST_SUITE_P(Table, ProjectName,
                         ::testing::Values(TextRow{"folder", "/Users/me/work", "work"},
                                           TextRow{"root", "/", "/"}, TextRow{"trailingSlash", "/a/b/", "b"},
                                           TextRow{"empty", "", ""}),
                         rowName);

TEST(ProjectCatalogBuild, GroupsSessionsByNormalisedFolderInSnapshotOrder) {
    MacSnapshot snapshot;
    snapshot.sessions = {session({.id = "s1", .cwd = "/w/a"}),
                         session({.id = "s2", .cwd = " /w/a/ ", .provider = AssistantProvider::codex}),
                         session({.id = "s3", .cwd = ""}),
                         session({.id = "s4", .cwd = "relative/a"}),
                         session({.id = "s5", .cwd = "/w/./b"}),
                         session({.id = "s6", .cwd = "/w/b/../a"})};

    // std::nullopt means no device filter, and the empty list means no saved folders.
    const auto projects = ProjectCatalog::build(snapshot, std::nullopt, {});

    // "/w/a", " /w/a/ " and "/w/b/../a" normalise to the same folder, so s1, s2 and s6 share a
    // project. s3 and s4 have no absolute folder and land in none. The size check has to be fatal
    // because the lines below index into the list.
    ASSERT_EQ(paths(projects), QStringList({"/w/a", "/w/b"}));
    EXPECT_EQ(projects[0].sessions,
              QList<MacSession>({snapshot.sessions[0], snapshot.sessions[1], snapshot.sessions[5]}));
    EXPECT_EQ(projects[0].sessionsFor(AssistantProvider::codex), QList<MacSession>({snapshot.sessions[1]}));
    EXPECT_TRUE(projects[0].sessionsFor(AssistantProvider::quib).isEmpty());
    EXPECT_FALSE(projects[0].saved);
    // One session, s5, is enough to make "/w/b" known to the connector.
    EXPECT_TRUE(projects[1].knownToConnector());
}

TEST(ProjectCatalogBuild, SavedFoldersJoinTheirSessionsAndCountOnce) {
    MacSnapshot snapshot;
    snapshot.sessions = {session({.id = "s1", .cwd = "/w/a"})};

    // Six entries add up to two projects: "/w/a/" and "/w/a" mark the session's own folder as
    // saved, "/w/./c" and " /w/c " are one folder, and the relative and empty entries are dropped.
    const auto projects =
        ProjectCatalog::build(snapshot, std::nullopt, {"/w/a/", "/w/./c", " /w/c ", "relative", "", "/w/a"});

    ASSERT_EQ(projects.size(), 2);
    EXPECT_EQ(projects[0], (ProjectSummary{"/w/a", {snapshot.sessions[0]}, true}));
    EXPECT_EQ(projects[1], (ProjectSummary{"/w/c", {}, true}));
    // Saving a folder does not make it known to the connector; that takes a session.
    EXPECT_FALSE(projects[1].knownToConnector());
    EXPECT_FALSE(projects[1].busy());
}

TEST(ProjectCatalogBuild, DeviceFilterLeavesOutOtherMacs) {
    MacSnapshot snapshot;
    // Both devices have a session s1 in the same folder, so neither the id nor the path alone can
    // tell them apart.
    snapshot.sessions = {session({.deviceId = "d1", .id = "s1", .cwd = "/w/a"}),
                         session({.deviceId = "d2", .id = "s1", .cwd = "/w/a"}),
                         session({.deviceId = "d2", .id = "s2", .cwd = "/w/only-d2"})};

    const auto own = ProjectCatalog::build(snapshot, QString("d1"), {});
    ASSERT_EQ(paths(own), QStringList({"/w/a"}));
    EXPECT_EQ(own[0].sessions, QList<MacSession>({snapshot.sessions[0]}));

    const auto every = ProjectCatalog::build(snapshot, std::nullopt, {});
    ASSERT_EQ(paths(every), QStringList({"/w/a", "/w/only-d2"}));
    // The two sessions named s1 both stay, since they belong to different devices.
    EXPECT_EQ(every[0].sessions.size(), 2);

    // The filter works on sessions, not on saved folders: d3 has no sessions, yet the saved folder
    // is listed.
    EXPECT_EQ(paths(ProjectCatalog::build(snapshot, QString("d3"), {"/w/saved"})), QStringList({"/w/saved"}));
}

TEST(ProjectCatalogBuild, OrdersBusyThenWithSessionsThenByNameIgnoringCase) {
    MacSnapshot snapshot;
    snapshot.sessions = {session({.id = "1", .cwd = "/x/Beta"}),
                         session({.id = "2", .cwd = "/x/zeta", .state = MacSessionState::busy}),
                         session({.id = "3", .cwd = "/x/alpha", .state = MacSessionState::offline}),
                         session({.id = "4", .cwd = "/x/Fox"}),
                         session({.id = "5", .cwd = QStringLiteral("/x/\u00e9clair")}),
                         session({.id = "6", .cwd = "/x/Delta"})};

    const auto projects = ProjectCatalog::build(snapshot, std::nullopt, {"/a/aardvark", "/x/Beta"});

    // "/x/zeta" leads because it is busy, whatever its name. Folders with sessions follow, an
    // offline session counting too, and "/a/aardvark" comes last because it is merely saved.
    // Within the middle group names sort without regard to case and with é beside e: alpha, Beta,
    // Delta, éclair, Fox. Saving "/x/Beta" does not move it.
    EXPECT_EQ(paths(projects), QStringList({"/x/zeta", "/x/alpha", "/x/Beta", "/x/Delta",
                                            QStringLiteral("/x/\u00e9clair"), "/x/Fox", "/a/aardvark"}));
    EXPECT_TRUE(projects[0].busy());
    EXPECT_FALSE(projects[1].busy());
}

TEST(ProjectCatalogBuild, EqualNamesEndInPathOrder) {
    const auto projects =
        ProjectCatalog::build(MacSnapshot::empty(), std::nullopt, {"/b/app", "/a/App", "/c/app"});
    // "app" and "App" tie when case is ignored, so the full path decides and the result does not
    // depend on the order of saving.
    EXPECT_EQ(paths(projects), QStringList({"/a/App", "/b/app", "/c/app"}));
}

struct PreferredRow {
    const char* name;
    QList<MacSession> sessions;
    std::optional<MacSelection> selected;
    // Spelt device/provider/id, as in "d1/claude/r2"; std::nullopt means that no session may be
    // picked.
    std::optional<QString> expectedKey;
    friend void PrintTo(const PreferredRow& row, std::ostream* out) { *out << row.name; }
};

class ProjectPreferredSession : public ::testing::TestWithParam<PreferredRow> {};

TEST_P(ProjectPreferredSession, PicksTheSessionANewRequestGoesTo) {
    const PreferredRow& row = GetParam();
    MacSnapshot snapshot;
    snapshot.sessions = row.sessions;
    if (row.selected) {
        snapshot.selected.insert(AssistantProvider::claude, *row.selected);
    }
    // A selection for another assistant never counts.
    snapshot.selected.insert(AssistantProvider::codex, MacSelection{"d1", "r1"});
    const ProjectSummary project{"/w/app", row.sessions, false};

    const auto preferred = project.preferredSession(AssistantProvider::claude, snapshot);

    // Comparing optional keys lets "no session" be an expected result like any other.
    EXPECT_EQ(preferred ? std::optional(preferred->conversationKey()) : std::nullopt, row.expectedKey);
}

const MacSession ready1 = session({.id = "r1"});
const MacSession ready2 = session({.id = "r2"});
const MacSession busy1 = session({.id = "b1", .state = MacSessionState::busy});
// Shares its id with busy1 but sits on d2, so a selection of d1 and b1 matches it by id alone and
// must not pick it.
const MacSession busyElsewhere = session({.deviceId = "d2", .id = "b1", .state = MacSessionState::busy});
const MacSession offline1 = session({.id = "o1", .state = MacSessionState::offline});
const MacSession setup1 = session({.id = "u1", .state = MacSessionState::setup});
const MacSession notConnected1 = session({.id = "n1", .connected = false});
const MacSession codexReady = session({.id = "c1", .provider = AssistantProvider::codex});

// A selected ready session comes first, then the first ready one in list order, then a busy one,
// but only if it is selected. So with busy1 selected beside ready1 the answer is r1, and busy1
// wins just when nothing is ready. Offline, setup and unconnected sessions are passed over; n1 is
// refused even though it is selected. A selection whose session is not in the project gives
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, ProjectPreferredSession,
    ::testing::Values(
        PreferredRow{
            "selectedReadyBeatsEarlierReady", {ready1, ready2}, MacSelection{"d1", "r2"}, "d1/claude/r2"},
        PreferredRow{"readyBeatsSelectedBusy", {busy1, ready1}, MacSelection{"d1", "b1"}, "d1/claude/r1"},
        PreferredRow{"firstReadyWithoutSelection", {busy1, ready2, ready1}, std::nullopt, "d1/claude/r2"},
        PreferredRow{"selectedBusyWhenNoneReady", {busy1}, MacSelection{"d1", "b1"}, "d1/claude/b1"},
        PreferredRow{"busyNotSelected", {busy1}, std::nullopt, std::nullopt},
        PreferredRow{"selectionNamesAnotherDevice", {busyElsewhere}, MacSelection{"d1", "b1"}, std::nullopt},
        PreferredRow{"unselectableNeverChosen",
                     {offline1, setup1, notConnected1},
                     MacSelection{"d1", "n1"},
                     std::nullopt},
        PreferredRow{"otherAssistantIgnored", {codexReady}, std::nullopt, std::nullopt},
        PreferredRow{"noSessions", {}, MacSelection{"d1", "r1"}, std::nullopt}),
    rowName);

} // namespace
