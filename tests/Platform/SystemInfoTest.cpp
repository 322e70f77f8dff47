/*
 * Tests that a version string is read as up to three numbers, with zero for whatever is absent or
 * not numeric.
 */
#include "Platform/LinuxSystemInfo.h"

#include <gtest/gtest.h>

namespace {

using tolm::LinuxSystemInfo;
using tolm::OperatingSystemVersion;

TEST(LinuxSystemInfoTest, ParsesUpToThreeLeadingNumbers) {
    EXPECT_EQ(LinuxSystemInfo::parseVersion("12"), (OperatingSystemVersion{12, 0, 0}));
    EXPECT_EQ(LinuxSystemInfo::parseVersion("14.2.1"), (OperatingSystemVersion{14, 2, 1}));
    // "04" becomes 4, and the fourth number is dropped.
    EXPECT_EQ(LinuxSystemInfo::parseVersion("22.04.3.9"), (OperatingSystemVersion{22, 4, 3}));
    // Reading stops at the first part that is not a number, and what came before it is kept.
    EXPECT_EQ(LinuxSystemInfo::parseVersion("13.beta"), (OperatingSystemVersion{13, 0, 0}));
    EXPECT_EQ(LinuxSystemInfo::parseVersion("unstable"), (OperatingSystemVersion{0, 0, 0}));
}

} // namespace
