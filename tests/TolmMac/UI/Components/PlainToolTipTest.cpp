#include "TolmMac/UI/Components/PlainToolTip.h"

#include "testsupport/UI/Components/ToolTipText.h"

#include <QAccessible>
#include <QPushButton>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

using namespace tolm;

TEST(PlainToolTipTest, ShowsAndNamesTheTextAsWritten) {
    const char* const texts[] = {
        "Tom & Jerry",
        "a &amp; b",
        "if a &lt; b",
        "<b>not bold</b>",
        "~/Projects/<script>",
        "two  spaces\nand a line",
        "",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        QPushButton button;
        button.setToolTip(plainToolTip(QString::fromUtf8(text)));
        EXPECT_EQ(tolm::testing::shownToolTip(button).simplified(), QString::fromUtf8(text).simplified());
        if (!Qt::mightBeRichText(QString::fromUtf8(text))) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&button);
            ASSERT_NE(accessible, nullptr);
            EXPECT_EQ(accessible->text(QAccessible::Description), QString::fromUtf8(text));
        }
    }
}

} // namespace
