/*
 * Checks how a charge percentage is worked out from current and maximum capacity, including the
 * cases where no percentage can be given.
 */
#include "TolmAwakeShared/BatteryCharge.h"

#include <gtest/gtest.h>

using namespace tolm;

namespace {

TEST(BatteryCharge, RoundsTheQuotientTimesAHundredHalvesAwayFromZero) {
    struct Row {
        std::optional<qint64> current;
        std::optional<qint64> maximum;
        BatteryCharge expected;
    };
    // 1 of 8 is 12.5 and rounds up to 13; 1 of 200 is 0.5 and gives 1. Values above 100 are not
    // clamped. A missing number, or a maximum of zero or less, is unreadable and not 0%.
    const Row rows[] = {
        {49, 98, BatteryCharge::charge(50)},
        {1, 200, BatteryCharge::charge(1)},
        {1, 8, BatteryCharge::charge(13)},
        {57, 200, BatteryCharge::charge(28)}, // the quotient times 100 is just below 28.5
        {0, 100, BatteryCharge::charge(0)},
        {105, 100, BatteryCharge::charge(105)},
        {10, 0, BatteryCharge::unreadableCharge()},
        {10, -5, BatteryCharge::unreadableCharge()},
        {std::nullopt, 100, BatteryCharge::unreadableCharge()},
        {50, std::nullopt, BatteryCharge::unreadableCharge()},
    };
    for (const auto& row : rows) {
        const auto charge = BatteryCharge::ofCapacity(row.current, row.maximum);
        EXPECT_EQ(charge, row.expected)
            << row.current.value_or(-1) << " of " << row.maximum.value_or(-1) << " gave " << charge.percent;
    }
}

} // namespace
