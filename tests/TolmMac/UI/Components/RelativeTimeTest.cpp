/*
 * Checks the text for a span of milliseconds together with the wait until it should be refreshed.
 */
#include "TolmMac/UI/Components/RelativeTime.h"

#include <gtest/gtest.h>

namespace {

using namespace tolm;

TEST(RelativeTimeTest, ReadsASpanInItsTwoLargestUnits) {
    const struct {
        qint64 milliseconds;
        const char* text;
        // Time left to the next full second below one hour, to the next full minute from there on:
        // 59'400 leaves 600, and 3'661'000 leaves 59'000 up to 3'720'000. A negative span counts
        // as zero.
        qint64 refresh;
    } rows[] = {
        {-4'000, "0 sec", 1'000},
        {0, "0 sec", 1'000},
        {999, "0 sec", 1},
        {59'400, "59 sec", 600},
        {60'000, "1 min", 1'000},
        {125'000, "2 min, 5 sec", 1'000},
        {3'599'000, "59 min, 59 sec", 1'000},
        {3'600'000, "1 hr", 60'000},
        {3'600'000 + 61'000, "1 hr, 1 min", 59'000},
        {86'400'000 - 1, "23 hr, 59 min", 1},
        {86'400'000, "1 day", 60'000},
        {2 * 86'400'000 + 3 * 3'600'000, "2 days, 3 hr", 60'000},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(RelativeTime::text(row.milliseconds), QString::fromUtf8(row.text)) << row.milliseconds;
        EXPECT_EQ(RelativeTime::refreshInterval(row.milliseconds), row.refresh) << row.milliseconds;
    }
}

} // namespace
