/*
 * Checks that the helper card turns a helper state into a title, a message and a pair of buttons,
 * and that the buttons report correctly. The card reads its state from the fake controls when
 * built and again on controls.update(). Its two buttons take different routes: one emits a signal
 * for the owner of the card, the other calls the controls directly.
 */
#include "TolmMac/UI/Awake/HelperCard.h"

#include "TolmMac/UI/Components/PrimaryButton.h"
#include "TolmMac/UI/Components/SecondaryButton.h"
#include "testsupport/UI/Awake/FakeAwakeControls.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace tolm;

namespace {

struct CardRow {
    const char* name;
    HelperState state;
    QString title;
    QString message;
    // One flag covers both buttons, because they appear together for missing approval and
    // disappear together when the helper is unavailable.
    bool buttons;
};

TEST(HelperCardTest, TitleMessageAndButtonsFollowTheHelperState) {
    // Repeated six times so the text cannot fit on one line of a 600 pixel wide card and has to
    // wrap.
    const QString longReason =
        QString("This computer is missing the Tolm helper. Reinstall the Tolm package. ").repeated(6);
    const QList<CardRow> rows = {
        {"approval", HelperState::requiresApproval(), "Allow the Tolm helper on this computer",
         "An administrator has masked the helper's systemd units, so it cannot be turned on. Unmask them "
         "once, "
         "then check again.",
         true},
        {"unavailable", HelperState::unavailable("Run the installed copy of Tolm to use lid-closed mode."),
         "Lid-closed mode is unavailable", "Run the installed copy of Tolm to use lid-closed mode.", false},
        {"unavailable, empty", HelperState::unavailable(""), "Lid-closed mode is unavailable", "", false},
        {"unavailable, long", HelperState::unavailable(longReason), "Lid-closed mode is unavailable",
         longReason, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakeAwakeControls controls;
        controls.helper = row.state;
        HelperCard card(controls);
        card.resize(600, 200);
        card.show();
        EXPECT_EQ(card.title(), row.title);
        EXPECT_EQ(card.message(), row.message);
        auto* open = card.findChild<PrimaryButton*>("awake.helper.openSettings");
        auto* check = card.findChild<SecondaryButton*>("awake.helper.checkAgain");
        EXPECT_EQ(open->isVisible(), row.buttons);
        EXPECT_EQ(check->isVisible(), row.buttons);
        if (row.buttons) {
            EXPECT_LT(open->x(), check->x()) << "the primary button comes first";
        }
        auto* message = card.findChild<QLabel*>("awake.helper.message");
        EXPECT_TRUE(message->wordWrap());
        // The label must be at least as tall as its wrapped text needs at the current width, or
        // the last lines would be cut off.
        EXPECT_GE(message->height(), message->heightForWidth(message->width()));
    }
}

TEST(HelperCardTest, OpenSettingsAndCheckAgainCallOnce) {
    FakeAwakeControls controls;
    controls.helper = HelperState::requiresApproval();
    int opened = 0;
    HelperCard card(controls);
    QObject::connect(&card, &HelperCard::settingsRequested, [&] { ++opened; });
    card.show();
    QTest::mouseClick(card.findChild<PrimaryButton*>("awake.helper.openSettings"), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    // Opening the settings is left to whoever listens to the signal, so the controls must see no
    // call.
    EXPECT_TRUE(controls.calls.isEmpty());
    auto* check = card.findChild<SecondaryButton*>("awake.helper.checkAgain");
    QTest::mouseClick(check, Qt::LeftButton);
    QTest::mouseClick(check, Qt::LeftButton);
    // One call per click: the button still works after the first check, and a single click is not
    // counted twice.
    EXPECT_EQ(controls.calls, QStringList({"refreshHelperStatus", "refreshHelperStatus"}));

    controls.helper = HelperState::unavailable("Gone.");
    controls.update();
    EXPECT_EQ(card.message(), "Gone.");
}

} // namespace
