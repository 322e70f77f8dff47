#include "TolmMac/UI/Awake/SafetySheet.h"

#include "TolmMac/UI/Components/PrimaryButton.h"
#include "TolmMac/UI/Components/SecondaryButton.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace tolm;

namespace {

TEST(SafetySheetTest, ConfirmNeedsTheTickAndEachChoiceReportsOnce) {
    int confirmed = 0;
    int cancelled = 0;
    SafetySheet sheet([&] { ++confirmed; }, [&] { ++cancelled; });
    sheet.show();
    EXPECT_EQ(sheet.width(), 460);
    EXPECT_FALSE(sheet.confirmButton()->isEnabled());
    QTest::mouseClick(sheet.confirmButton(), Qt::LeftButton);
    EXPECT_EQ(confirmed, 0);

    sheet.understoodBox()->click();
    EXPECT_TRUE(sheet.confirmButton()->isEnabled());
    sheet.understoodBox()->click();
    EXPECT_FALSE(sheet.confirmButton()->isEnabled());
    sheet.understoodBox()->click();

    QTest::mouseClick(sheet.confirmButton(), Qt::LeftButton);
    EXPECT_EQ(confirmed, 1);
    QTest::mouseClick(sheet.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(sheet.isVisible()) << "the presenter closes the sheet";

    QStringList texts;
    for (auto* label : sheet.findChildren<QLabel*>()) {
        texts << label->text();
    }
    for (const char* line :
         {"Before you close the lid",
          "Keep your Mac on a hard, open surface. Never in a bag or under a blanket.",
          "Tolm turns the display off and keeps everything else running.",
          "Normal sleep comes back at the battery limit, at critical temperature, if Tolm stops "
          "responding, and after a restart."}) {
        EXPECT_TRUE(texts.contains(QString::fromUtf8(line))) << line;
    }
}

TEST(SafetySheetTest, ReturnNeverConfirmsAnUnreadNotice) {
    int confirmed = 0;
    SafetySheet sheet([&] { ++confirmed; }, [] {});
    sheet.show();
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_EQ(confirmed, 0);
}

} // namespace
