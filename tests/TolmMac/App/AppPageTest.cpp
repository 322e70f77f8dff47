/*
 * Checks that each page converts to its word and back, in the order of allCases(), and that other
 * words give no page.
 */
#include "TolmMac/App/AppPage.h"

#include <QStringList>

#include <gtest/gtest.h>
#include <optional>

namespace tolm {
namespace {

// A notification names its page by these words; an unknown word opens no page.
TEST(AppPageTest, EveryPageIsNamedByItsWordInBothDirections) {
    const QStringList names{"home", "sessions", "projects", "awake", "profile", "settings"};
    const QList<AppPage>& pages = AppPages::allCases();
    // Ends the test on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(pages.size(), names.size());
    for (qsizetype index = 0; index < pages.size(); ++index) {
        SCOPED_TRACE(names.at(index).toStdString());
        EXPECT_EQ(AppPages::rawValue(pages.at(index)), names.at(index));
        EXPECT_EQ(AppPages::fromRawValue(names.at(index)), std::optional<AppPage>(pages.at(index)));
        // Case matters: "home" is a page, "HOME" is not.
        EXPECT_EQ(AppPages::fromRawValue(names.at(index).toUpper()), std::nullopt);
    }
    EXPECT_EQ(AppPages::fromRawValue(QStringLiteral("chat")), std::nullopt);
    EXPECT_EQ(AppPages::fromRawValue(QString()), std::nullopt);
}

} // namespace
} // namespace tolm
