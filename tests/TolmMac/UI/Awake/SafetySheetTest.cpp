/*
 * Checks the safety sheet on its own: the tick that unlocks confirming, the signals it emits, its
 * wording, and how clearly the box stands out. The sheet only reports a choice and leaves closing
 * to its owner, so one instance can report both a confirmation and a cancellation. Two helpers
 * compute colour contrast for the last test, which measures the drawn pixels instead of relying on
 * theme values.
 */
#include "TolmMac/UI/Awake/SafetySheet.h"

#include "TolmMac/UI/Components/PrimaryButton.h"
#include "TolmMac/UI/Components/SecondaryButton.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Components/ThemedCheckBox.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace tolm;

namespace {

TEST(SafetySheetTest, ConfirmNeedsTheTickAndEachChoiceReportsOnce) {
    int confirmed = 0;
    int cancelled = 0;
    SafetySheet sheet;
    QObject::connect(&sheet, &SafetySheet::confirmed, [&] { ++confirmed; });
    QObject::connect(&sheet, &SafetySheet::cancelled, [&] { ++cancelled; });
    sheet.show();
    EXPECT_EQ(sheet.width(), 460);
    EXPECT_FALSE(sheet.confirmButton()->isEnabled());
    // The button is disabled at this point, so the click must be swallowed without a signal.
    QTest::mouseClick(sheet.confirmButton(), Qt::LeftButton);
    EXPECT_EQ(confirmed, 0);

    sheet.understoodBox()->click();
    EXPECT_TRUE(sheet.confirmButton()->isEnabled());
    // Unticking has to lock the button again, so the state follows the box both ways and is not
    // latched by the first tick.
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
        // Compares whole label texts, so each sentence must fill a label of its own, without extra
        // words.
        EXPECT_TRUE(texts.contains(QString::fromUtf8(line))) << line;
    }
}

TEST(SafetySheetTest, ReturnNeverConfirmsAnUnreadNotice) {
    int confirmed = 0;
    SafetySheet sheet;
    QObject::connect(&sheet, &SafetySheet::confirmed, [&] { ++confirmed; });
    sheet.show();
    // In a dialog, Return can trigger a default button even when that button has no focus. Here
    // the box is still unticked, so nothing may be confirmed.
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_EQ(confirmed, 0);
}

// Relative luminance as used for sRGB contrast, from 0 for black to 1 for white. Each channel is
// made linear before weighting.
double luminance(const QColor& color) {
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

// Gives 1 for equal colours and 21 for black on white, (1 + 0.05) / (0 + 0.05). The order of the
// arguments does not matter.
double contrast(const QColor& one, const QColor& other) {
    const double lighter = std::max(luminance(one), luminance(other));
    const double darker = std::min(luminance(one), luminance(other));
    return (lighter + 0.05) / (darker + 0.05);
}

// The box the user must tick stands out from the sheet in both looks: its outline reaches the contrast
// asked of controls (3:1) against the sheet's panel colour.
TEST(SafetySheetTest, TheUnderstandBoxIsPlainlyVisibleInBothLooks) {
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(appearance == Appearance::dark ? "dark" : "light");
        // Set before the sheet is built so that it is drawn in this look. The setting is shared by
        // the whole process, which is why it is cleared after the loop.
        Theme::forceAppearance(appearance);
        SafetySheet sheet;
        sheet.show();
        auto* box = static_cast<ThemedCheckBox*>(sheet.understoodBox());
        const QImage picture = sheet.grab().toImage();
        // Moves the box's rectangle into the sheet's coordinates and widens it by one pixel on
        // each side, so the edge of the outline is included.
        const QRect area = QRectF(box->boxRect())
                               .translated(box->mapTo(&sheet, QPoint()))
                               .toAlignedRect()
                               .adjusted(-1, -1, 1, 1);
        // One pixel with enough contrast is sufficient. The box is left unticked, so no tick mark
        // can supply it.
        double strongest = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                strongest = std::max(strongest, contrast(picture.pixelColor(x, y), Theme::panel()));
            }
        }
        EXPECT_GE(strongest, 3.0);
    }
    Theme::forceAppearance(std::nullopt);
}

} // namespace
