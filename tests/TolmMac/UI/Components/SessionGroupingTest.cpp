/*
 * Runs lists of sessions through SessionGrouping::grouped and checks which sessions pass the query
 * and provider filter, which folder each lands in and how groups and sessions are ordered. The
 * table cases flatten the result with describe into short strings, so one comparison covers
 * membership and order together. A separate test looks at folder names and the messages for an
 * empty list.
 */
#include "TolmMac/UI/Components/SessionGrouping.h"

#include "SessionsTestData.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>

namespace tolm {
namespace {

using namespace SessionsTestData;

const auto [fixBuild, docs, zebra, apple] = sampleSessions();
// A relative directory gives no folder key, so this session lands in the group with the empty key,
// written ":e" in the table.
const MacSession loose =
    session(QStringLiteral("e"), QStringLiteral("No folder"), QStringLiteral("relative/dir"));
// Ends in the same folder name as /Users/ada/tolm but has another path, so the two must stay
// separate groups.
const MacSession twin = session(QStringLiteral("f"), QStringLiteral("Other tolm"),
                                QStringLiteral("/work/tolm"), AssistantProvider::codex);

struct GroupingRow {
    const char* name;
    QString query;
    std::optional<AssistantProvider> filter;
    // Folder keys, each followed by its session ids: "key:id,id".
    QStringList expected;
    // GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its
    // raw bytes.
    friend void PrintTo(const GroupingRow& row, std::ostream* out) { *out << row.name; }
};

QStringList describe(const QList<SessionGrouping::Group>& groups) {
    QStringList described;
    for (const SessionGrouping::Group& group : groups) {
        QStringList ids;
        for (const MacSession& session : group.sessions) {
            ids.append(session.id);
        }
        described.append(group.key + QLatin1Char(':') + ids.join(QLatin1Char(',')));
    }
    return described;
}

class GroupingTest : public ::testing::TestWithParam<GroupingRow> {};

TEST_P(GroupingTest, FiltersGroupsAndSorts) {
    const GroupingRow& row = GetParam();
    const QList<MacSession> sessions{fixBuild, docs, zebra, apple, loose};
    EXPECT_EQ(describe(SessionGrouping::grouped(sessions, row.query, row.filter))
                  .join(QLatin1Char(' '))
                  .toStdString(),
              row.expected.join(QLatin1Char(' ')).toStdString());
}

// A query is split at spaces into words that must all match, in any order and case; a tab does not
// split, so "fix\tthe" stays one word and finds nothing. A query of spaces alone leaves the
// provider to decide. Groups follow folder names without regard to case: alpha, tolm, Zoo, where
// whole paths compared the same way would put /srv before /Users. The row names become test names,
// so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, GroupingTest,
    ::testing::Values(
        GroupingRow{"everythingEmptyKeyFirstBusyFirst",
                    {},
                    std::nullopt,
                    {":e", "/opt/alpha:d", "/Users/ada/tolm:b,a", "/srv/Zoo:c"}},
        GroupingRow{
            "twoWordsAnyOrderAndCase", QStringLiteral("BUILD fix"), std::nullopt, {"/Users/ada/tolm:a"}},
        GroupingRow{"wordOnlyInFolder", QStringLiteral("zoo"), std::nullopt, {"/srv/Zoo:c"}},
        GroupingRow{"extraSpacesChangeNothing",
                    QStringLiteral("  docs   write "),
                    std::nullopt,
                    {"/Users/ada/tolm:b"}},
        GroupingRow{"onlySpaces", QStringLiteral("   "), AssistantProvider::quib, {"/opt/alpha:d"}},
        GroupingRow{"tabIsPartOfAToken", QStringLiteral("fix\tthe"), std::nullopt, {}},
        GroupingRow{"filterAndSearchCombine",
                    QStringLiteral("tolm"),
                    AssistantProvider::claude,
                    {"/Users/ada/tolm:a"}},
        GroupingRow{"nothingPasses", QStringLiteral("nowhere"), std::nullopt, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GroupingTest, FolderNamesOfTwinsTheRootAndNoFolder) {
    const QList<SessionGrouping::Group> groups = SessionGrouping::grouped({fixBuild, twin}, {}, std::nullopt);
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(SessionGrouping::folderName(groups.at(0).key), QStringLiteral("tolm"));
    EXPECT_EQ(SessionGrouping::folderName(groups.at(1).key), QStringLiteral("tolm"));
    const MacSession atRoot = session(QStringLiteral("g"), QStringLiteral("Whole disk"), QStringLiteral("/"),
                                      AssistantProvider::quib);
    const QList<SessionGrouping::Group> withRoot =
        SessionGrouping::grouped({loose, atRoot}, {}, std::nullopt);
    // The empty key sorts first, so the root folder is at index 1.
    ASSERT_EQ(withRoot.size(), 2);
    EXPECT_EQ(SessionGrouping::folderName(withRoot.at(1).key), QStringLiteral("/"))
        << "the root folder is named, unlike sessions without a folder";
    EXPECT_EQ(SessionGrouping::emptyText(true), QStringLiteral("No sessions match."));
    EXPECT_EQ(SessionGrouping::emptyText(false),
              QStringLiteral("Sessions appear once this Mac is connected."));
}

} // namespace
} // namespace tolm
