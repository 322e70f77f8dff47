/*
 * Checks how usage counts are stored and how durations are worded. Stored bytes pass through
 * LocalStats::decode together with a fallback time, and a round trip through PreferencesStore
 * shows that save and load agree on the JSON. The day strings are then followed through
 * markActive, which grows the list, and streaks, which measures it against a given date. Times and
 * dates are passed in as arguments, so the results don't depend on when the tests run.
 * DurationText is separate and is driven by tables of seconds and expected text.
 */
#include "TolmMac/App/LocalStats.h"

#include "TolmMac/App/DurationText.h"
#include "TolmMac/App/PreferencesStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace tolm {
namespace {

// A fixed time in Unix seconds. Decoding uses it as firstUse when the stored bytes give none, so
// an expected value of now below means the fallback was taken.
constexpr double now = 1'700'000'000;

TEST(LocalStats, ReadsEachFieldOnItsOwnSoOneBadFieldKeepsTheOthers) {
    struct Row {
        const char* name;
        QByteArray stored;
        LocalStats expected;
    };
    // The stored number counts from the reference date, while the decoded field is in Unix
    // seconds. With the offset of 978307200, a stored 700000000 is read as 1678307200.
    const double firstUse = 700'000'000 + LocalStats::referenceDateOffset;
    // A missing, mistyped or out-of-range field falls back alone: zero for a number, an empty list
    // for the days, now for firstUse. Input that is not a JSON object gives a fresh record. The
    // upper limit for awakeSeconds is inclusive: 100 years of 365.25 days of 86400 seconds is
    // 3155760000, which is still kept.
    const QList<Row> rows{
        {"complete",
         R"({"tasksSent":4,"approvalsAnswered":2,"awakeSeconds":90.5,"activeDays":["2026-01-02"],"firstUse":700000000})",
         {4, 2, 90.5, {"2026-01-02"}, firstUse}},
        {"no firstUse keeps the counts",
         R"({"tasksSent":4,"approvalsAnswered":2,"awakeSeconds":1,"activeDays":[]})",
         {4, 2, 1, {}, now}},
        {"mistyped count",
         R"({"tasksSent":"4","approvalsAnswered":2,"awakeSeconds":1,"activeDays":[],"firstUse":700000000})",
         {0, 2, 1, {}, firstUse}},
        {"fractional count", R"({"tasksSent":4.5,"approvalsAnswered":2})", {0, 2, 0, {}, now}},
        {"bad days skipped and duplicates dropped",
         R"({"activeDays":["2026-01-02",7,"2026-01-02","2026-01-03"]})",
         {0, 0, 0, {"2026-01-02", "2026-01-03"}, now}},
        {"days not a list", R"({"tasksSent":1,"activeDays":"2026-01-02"})", {1, 0, 0, {}, now}},
        {"extra keys ignored", R"({"tasksSent":1,"other":true})", {1, 0, 0, {}, now}},
        {"negative counts refused",
         R"({"tasksSent":-5,"approvalsAnswered":-1,"awakeSeconds":30,"firstUse":700000000})",
         {0, 0, 30, {}, firstUse}},
        {"negative lid-closed time refused", R"({"tasksSent":3,"awakeSeconds":-9.3e18})", {3, 0, 0, {}, now}},
        {"lid-closed time beyond a century refused",
         R"({"tasksSent":3,"awakeSeconds":1e300})",
         {3, 0, 0, {}, now}},
        {"a century of lid-closed time kept", R"({"awakeSeconds":3155760000})", {0, 0, 3155760000, {}, now}},
        {"not an object", R"([1,2])", LocalStats::fresh(now)},
        {"not JSON", "tasksSent=4", LocalStats::fresh(now)},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(LocalStats::decode(row.stored, now), row.expected) << row.name;
    }
}

TEST(LocalStats, SavesWhatItLoadsAndFirstUseCountsFrom2001) {
    PreferencesStore defaults;
    EXPECT_EQ(LocalStats::load(defaults, now), LocalStats::fresh(now));
    // The fraction in 3600.25 would expose a save that rounds to whole seconds, and firstUse
    // differs from now so that a fallback could not pass for a loaded value.
    LocalStats stats{7, 3, 3600.25, {"2026-05-01", "2026-05-02"}, 1'600'000'000};
    stats.save(defaults);
    EXPECT_EQ(LocalStats::load(defaults, now), stats);
    const QJsonObject stored = QJsonDocument::fromJson(*defaults.data(LocalStats::key)).object();
    // On disk the time is 1600000000 - 978307200 = 621692800. Dropping the offset on one side
    // would shift the first use by 31 years.
    EXPECT_EQ(stored.value("firstUse").toDouble(), 1'600'000'000 - 978'307'200);
    // QJsonObject returns its keys sorted, so the list is alphabetical whatever order save inserts
    // them in. A new stored field has to be added here.
    EXPECT_EQ(stored.keys(),
              (QStringList{"activeDays", "approvalsAnswered", "awakeSeconds", "firstUse", "tasksSent"}));
}

TEST(LocalStats, MarkActiveAddsEachDayOnceAndKeepsTheNewest400) {
    LocalStats stats = LocalStats::fresh(now);
    const QDateTime noon(QDate(2026, 3, 1), QTime(12, 0));
    stats.markActive(noon);
    stats.markActive(noon.addSecs(3600));
    EXPECT_EQ(stats.activeDays, QStringList{"2026-03-01"});
    // Together with 1 March this makes 401 different days, one over the limit. The oldest is
    // dropped, leaving 2 March 2026 to 5 April 2027.
    for (int day = 1; day <= 400; ++day) {
        stats.markActive(noon.addDays(day));
    }
    EXPECT_EQ(stats.activeDays.size(), 400);
    EXPECT_EQ(stats.activeDays.first(), "2026-03-02") << "the oldest day went first";
    EXPECT_EQ(stats.activeDays.last(), LocalStats::dayString(noon.addDays(400).date()));
}

TEST(LocalStats, Streaks) {
    const QDate today(2026, 3, 10);
    const auto day = [&](int back) { return LocalStats::dayString(today.addDays(-back)); };
    struct Row {
        const char* name;
        QStringList days;
        LocalStats::Streaks expected;
    };
    // The expected pair is the current streak, then the longest. A current streak may end today or
    // yesterday, so a day not yet used doesn't break it. In the gap row, days 0 and 1 are adjacent
    // and day 3 stands apart, which gives 2 and 2.
    const QList<Row> rows{
        {"no days", {}, {0, 0}},
        {"today", {day(0)}, {1, 1}},
        {"yesterday still counts", {day(1)}, {1, 1}},
        {"the day before yesterday", {day(2)}, {0, 1}},
        {"gap", {day(0), day(1), day(3)}, {2, 2}},
        {"unsorted with duplicates", {day(3), day(0), day(1), day(0), day(3)}, {2, 2}},
        {"longest in the past", {day(10), day(9), day(8), day(7), day(0)}, {1, 4}},
        {"unreadable days ignored", {day(0), "yesterday", "2026-13-01", "", day(1)}, {2, 2}},
        {"across a month end", {"2026-02-28", "2026-03-01", "2026-03-02"}, {0, 3}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(LocalStats::streaks(row.days, today), row.expected) << row.name;
    }
}

TEST(DurationText, SpokenAndCompact) {
    const double minute = 60;
    const double hour = 3600;
    // Values are cut down to whole units, not rounded: one second short of 72 hours is still 2
    // days. Hours and minutes run up to 47 h 59 min, and days take over at 48 hours.
    const QList<std::pair<double, const char*>> spoken{
        {-5, "under a minute"},
        {59, "under a minute"},
        {60, "1 min"},
        {45 * minute, "45 min"},
        {hour, "1 h"},
        {65 * minute, "1 h 5 min"},
        {2 * hour, "2 h"},
        {48 * hour - minute, "47 h 59 min"},
        {48 * hour, "2 days"},
        {72 * hour - 1, "2 days"},
        {std::numeric_limits<double>::quiet_NaN(), "under a minute"},
        {std::numeric_limits<double>::infinity(), "under a minute"},
    };
    for (const auto& [seconds, text] : spoken) {
        EXPECT_EQ(DurationText::spoken(seconds), QString::fromUtf8(text)) << seconds;
    }
    // Below ten hours one decimal is shown and rounded, so 35999 seconds reads 10.0h. From ten
    // hours on the fraction is cut, so 12.9 hours reads 12h. Negative and NaN input gives 0m.
    const QList<std::pair<double, const char*>> compact{
        {0, "0m"},          {hour - 1, "59m"},    {42 * minute, "42m"},
        {hour, "1.0h"},     {2.5 * hour, "2.5h"}, {10 * hour - 1, "10.0h"},
        {10 * hour, "10h"}, {12.9 * hour, "12h"}, {std::numeric_limits<double>::quiet_NaN(), "0m"},
        {-9.3e18, "0m"},    {-1e300, "0m"},       {-30, "0m"},
    };
    for (const auto& [seconds, text] : compact) {
        EXPECT_EQ(DurationText::compactHours(seconds), QString::fromUtf8(text)) << seconds;
    }
}

} // namespace
} // namespace tolm
