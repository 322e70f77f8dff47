/*
 * Sets tooltips from text that may look like markup and checks that both the shown tooltip and the
 * accessible description give it back as written. The first test puts the result of plainToolTip
 * on a button itself, while the others go through setPlainToolTip, which also looks after the
 * description.
 */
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
        // Whitespace is collapsed on both sides, so the text with two spaces and a line break is
        // compared as "two spaces and a line".
        EXPECT_EQ(tolm::testing::shownToolTip(button).simplified(), QString::fromUtf8(text).simplified());
        // Texts that Qt would take for rich text are left out here because this path sets only the
        // tooltip; the next test checks descriptions for such texts through setPlainToolTip.
        if (!Qt::mightBeRichText(QString::fromUtf8(text))) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&button);
            ASSERT_NE(accessible, nullptr);
            EXPECT_EQ(accessible->text(QAccessible::Description), QString::fromUtf8(text));
        }
    }
}

// Qt hands a widget's tooltip to assistive technology as its description; a title that had to be converted
// for the tooltip must not reach a screen reader as escaped markup.
TEST(PlainToolTipTest, AssistiveTechnologyReadsTheTextAsWritten) {
    const char* const texts[] = {
        "Why does my <table> collapse?", "<b>not bold</b>", "if a &lt; b", "Tom & Jerry", "plain words",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        QPushButton button;
        setPlainToolTip(&button, QString::fromUtf8(text));
        EXPECT_EQ(tolm::testing::shownToolTip(button).simplified(), QString::fromUtf8(text).simplified());
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&button);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Description), QString::fromUtf8(text));
    }
}

TEST(PlainToolTipTest, AChangedTooltipChangesTheDescriptionButNeverOneTheWidgetSetItself) {
    QPushButton button;
    setPlainToolTip(&button, QStringLiteral("<b>first</b>"));
    // Plain text follows markup-like text: the description belonging to the first tooltip must not
    // linger.
    setPlainToolTip(&button, QStringLiteral("second"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&button);
    EXPECT_EQ(accessible->text(QAccessible::Description), QStringLiteral("second"));

    QPushButton described;
    // Set before the tooltip, so setPlainToolTip meets a description that is not its own and has
    // to keep it.
    described.setAccessibleDescription(QStringLiteral("Opens the folder"));
    setPlainToolTip(&described, QStringLiteral("<folder>"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&described)->text(QAccessible::Description),
              QStringLiteral("Opens the folder"));
}

} // namespace
