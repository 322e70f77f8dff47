/*
 * Drives the settings page over in-memory fakes and checks what a person would read, click and
 * reach by keyboard. A test sets up the fakes, opens the page, then changes a fake or clicks a
 * control, and reads the outcome from widgets found by object name or from the calls the fake
 * recorded. Widgets are looked up again after a change, because a rebuilt page no longer holds the
 * old ones. Parameterised suites carry the tables that map a user, link state or assistant install
 * to text, colour and buttons.
 */
#include "TolmMac/UI/Settings/SettingsPage.h"

#include "AccessibilityWalk.h"
#include "TolmMac/UI/Components/InfoRow.h"
#include "TolmMac/UI/Components/SettingToggle.h"
#include "TolmMac/UI/Components/Switch.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "testsupport/UI/Components/ToolTipText.h"
#include "testsupport/UI/Home/FakeHomeModels.h"
#include "testsupport/UI/RequireChild.h"
#include "testsupport/UI/Settings/FakeSettingsModel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

using tolm::testing::requireChild;

namespace tolm {
namespace {

// The page over fakes of all it shows: a test sets the fakes up, then opens the page.
struct PageOverFakes {
    // Each call builds a new page and then destroys the one before it, so a reference from an
    // earlier open() must not be used afterwards. The fakes stay, and with them whatever state the
    // test has set so far.
    SettingsPage& open() {
        opened = std::make_unique<SettingsPage>(model, setup);
        return *opened;
    }
    // The account's device for this Mac, "Studio".
    MacDevice addDevice() {
        // Sets the device on the model and also hands back a copy. A test that wants a change
        // edits the copy and passes it to setDevice again; editing it alone changes nothing on the
        // page.
        MacDevice device;
        device.id = QStringLiteral("m1");
        device.name = QStringLiteral("Studio");
        model.setDevice(device);
        return device;
    }

    // The fakes are declared before the page, because members are destroyed in reverse order: the
    // page goes first, while the model and feed it was built over still exist.
    FakeSettingsModel model;
    FakeHomeFeed setup;
    std::unique_ptr<SettingsPage> opened;
};

class SettingsPageTest : public ::testing::Test, protected PageOverFakes {};

// Null when the page has no toggle of that name. The pointer holds only until the next rebuild,
// which is why the tests call this anew for each check.
SettingToggle* toggle(QWidget* page, const char* name) {
    return page->findChild<SettingToggle*>(QString::fromLatin1(name));
}

QString value(QWidget* page, const char* name) {
    auto* row = page->findChild<InfoRow*>(QString::fromLatin1(name));
    return row ? row->valueLabel()->text() : QStringLiteral("<none>");
}

// Presses the inner switch, since that is the part that takes the click, and then lets queued
// events run so that the caller reads the page after any deferred update.
void click(SettingToggle* setting) {
    QTest::mouseClick(setting->toggle(), Qt::LeftButton);
    QCoreApplication::processEvents();
}

// One case of the table below. The name becomes the suffix of the test's name, so it has to be
// unique and made of letters and digits; PrintTo makes a failure show that name instead of the raw
// bytes of the struct.
struct SignedInRow {
    const char* name;
    std::optional<AuthUser> user;
    QString shown;
    friend void PrintTo(const SignedInRow& row, std::ostream* out) { *out << row.name; }
};

class SignedInAs : public ::testing::TestWithParam<SignedInRow>, protected PageOverFakes {};

TEST_P(SignedInAs, ShowsEmailElseNameElseUnknown) {
    // The user is set before the page opens, so this checks the first build and not an update.
    model.setUser(GetParam().user);
    SettingsPage& page = open();
    EXPECT_EQ(value(&page, "signedInAs"), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Users, SignedInAs,
    ::testing::Values(SignedInRow{"email",
                                  AuthUser{QStringLiteral("u"), QStringLiteral("ada@example.com"),
                                           QStringLiteral("Ada"), std::nullopt},
                                  QStringLiteral("ada@example.com")},
                      SignedInRow{
                          "nameOnly",
                          AuthUser{QStringLiteral("u"), std::nullopt, QStringLiteral("Ada"), std::nullopt},
                          QStringLiteral("Ada")},
                      SignedInRow{"nobody", std::nullopt, QStringLiteral("Unknown")}),
    [](const ::testing::TestParamInfo<SignedInRow>& info) { return std::string(info.param.name); });

// The first half reads the page as built from the fake's defaults; the second changes the model
// under the open page and expects the same rows to follow.
TEST_F(SettingsPageTest, ServiceVersionAndUpdateFollowTheModel) {
    SettingsPage& page = open();
    EXPECT_EQ(value(&page, "service"), QStringLiteral("Tolm"));
    EXPECT_EQ(value(&page, "version"), QStringLiteral("1.4.2"));
    // Without an update the label does not exist at all, as opposed to being hidden, so null is
    // the expected result.
    EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("updateOffer")), nullptr);
    model.setProduction(false);
    AppRelease release;
    release.version = QStringLiteral("1.5.0");
    model.setUpdate(release);
    QCoreApplication::processEvents();
    EXPECT_EQ(value(&page, "service"), QStringLiteral("Tolm development"));
    EXPECT_EQ(requireChild<QLabel>(&page, QStringLiteral("updateOffer"))->text(),
              QStringLiteral("Tolm 1.5.0 is available."));
}

TEST_F(SettingsPageTest, SignOutAsksNoConfirmation) {
    SettingsPage& page = open();
    QTest::mouseClick(page.findChild<QAbstractButton*>(QStringLiteral("signOut")), Qt::LeftButton);
    // The count is read straight after the click. A question put in between would leave it at 0.
    EXPECT_EQ(model.signOuts, 1);
}

TEST_F(SettingsPageTest, RunPreferenceSwitchReturnsWhenTheWriteFails) {
    SettingsPage& page = open();
    // This click succeeds and leaves the preference on, so the failing click further down is an
    // attempt to turn it off.
    click(toggle(&page, "runWithoutAsking"));
    EXPECT_TRUE(model.quibRunsWithoutAsking());
    EXPECT_TRUE(toggle(&page, "runWithoutAsking")->isOn());

    // The switch moves under the mouse but the store refuses the change. It has to end up at the
    // stored value, which is still on, and the person gets one warning notice.
    model.quibWriteFails = true;
    click(toggle(&page, "runWithoutAsking"));
    EXPECT_TRUE(model.quibRunsWithoutAsking());
    EXPECT_TRUE(toggle(&page, "runWithoutAsking")->isOn());
    // ASSERT and not EXPECT, because first() on an empty list is not allowed.
    ASSERT_EQ(model.notices.size(), 1);
    EXPECT_EQ(model.notices.first().first, Notice::Tone::warning);
}

TEST_F(SettingsPageTest, PhoneAccessWaitsForTheServiceAndIsOffWithoutADevice) {
    SettingsPage& page = open();
    // With no device there is nothing to change yet, so the switch is disabled, though it already
    // reads on.
    EXPECT_FALSE(toggle(&page, "phoneAccess")->isEnabled());
    EXPECT_TRUE(toggle(&page, "phoneAccess")->isOn());

    MacDevice device = addDevice();
    QCoreApplication::processEvents();
    click(toggle(&page, "phoneAccess"));
    // The click only sends the request to turn access off. The switch goes on showing what the
    // device reports, which is still on.
    EXPECT_EQ(model.enabledCalls, QList<bool>{false});
    EXPECT_TRUE(toggle(&page, "phoneAccess")->isOn());
    // Only a device that comes back with connectionEnabled false turns the switch off, so the page
    // never shows a change before it has happened.
    device.connectionEnabled = false;
    model.setDevice(device);
    QCoreApplication::processEvents();
    EXPECT_FALSE(toggle(&page, "phoneAccess")->isOn());
}

// The flag taken says whether the fake accepts the change, and shownAfter is where the switch must
// stand once the click is over.
struct LoginRow {
    const char* name;
    bool taken;
    bool shownAfter;
    friend void PrintTo(const LoginRow& row, std::ostream* out) { *out << row.name; }
};

class LoginItemSwitch : public ::testing::TestWithParam<LoginRow>, protected PageOverFakes {};

TEST_P(LoginItemSwitch, ShowsWhatTheSystemHolds) {
    model.loginChangeTaken = GetParam().taken;
    SettingsPage& page = open();
    click(toggle(&page, "openAtLogin"));
    // The request is made in both cases; only the outcome differs. When it is not taken, the
    // switch drops back to off although the person has just turned it on.
    EXPECT_EQ(model.openAtLoginCalls, QList<bool>{true});
    EXPECT_EQ(toggle(&page, "openAtLogin")->isOn(), GetParam().shownAfter);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, LoginItemSwitch,
                         ::testing::Values(LoginRow{"taken", true, true}, LoginRow{"notTaken", false, false}),
                         [](const ::testing::TestParamInfo<LoginRow>& info) {
                             return std::string(info.param.name);
                         });

using Kind = LinkState::Kind;

QString color(QWidget* page, const char* name) {
    auto* row = page->findChild<InfoRow*>(QString::fromLatin1(name));
    return row ? Theme::nameText(row->valueLabel()->color()) : QStringLiteral("<none>");
}

// The names of the This Mac card's buttons, in their order.
QStringList thisMacButtons(QWidget* page) {
    QStringList names;
    // The result follows the order of this list and not the layout, so a test learns which buttons
    // exist but not where they stand.
    for (const char* name : {"thisMac.start", "thisMac.stop", "thisMac.restartToUpdate", "thisMac.repair"}) {
        if (page->findChild<QAbstractButton*>(QString::fromLatin1(name))) {
            // Cuts off the eight characters of "thisMac.", so "thisMac.start" is reported as
            // "start".
            names.append(QString::fromLatin1(name).mid(8));
        }
    }
    return names;
}

// One link state with all that the card must show for it: the status text, its colour and the set
// of buttons.
struct ThisMacRow {
    const char* name;
    LinkState link;
    QString status;
    Theme::Name color;
    QStringList buttons;
    friend void PrintTo(const ThisMacRow& row, std::ostream* out) { *out << row.name; }
};

class ThisMacCard : public ::testing::TestWithParam<ThisMacRow>, protected PageOverFakes {};

TEST_P(ThisMacCard, StatusTextColourAndButtonsFollowTheLink) {
    // The link is in place before the page opens, so each row checks a fresh build. Changes under
    // an open page are covered by the longer test of this card below.
    setup.setLink(GetParam().link);
    SettingsPage& page = open();
    EXPECT_EQ(value(&page, "thisMac.status"), GetParam().status);
    EXPECT_EQ(color(&page, "thisMac.status"), Theme::nameText(GetParam().color));
    EXPECT_EQ(thisMacButtons(&page), GetParam().buttons);
}

// Shared by the seven rows whose link offers neither start nor stop.
const QStringList repairOnly{QStringLiteral("repair")};

// Repair is there in every row, start only when stopped, and stop while connecting or connected.
// The restart button is in no row, because it comes from a failed setup and not from the link.
// Whether a code is known makes no difference to the waiting status: the rows with "123-456" and
// without one expect the same.
INSTANTIATE_TEST_SUITE_P(
    Links, ThisMacCard,
    ::testing::Values(ThisMacRow{"waiting", LinkState::waitingForApproval(QStringLiteral("123-456")),
                                 QStringLiteral("Waiting for approval"), Theme::Name::accent, repairOnly},
                      ThisMacRow{"waitingWithoutCode", LinkState::waitingForApproval(std::nullopt),
                                 QStringLiteral("Waiting for approval"), Theme::Name::accent, repairOnly},
                      ThisMacRow{"unknown", LinkState::of(Kind::unknown), QStringLiteral("Checking"),
                                 Theme::Name::accent, repairOnly},
                      ThisMacRow{"notInstalled", LinkState::of(Kind::notInstalled),
                                 QStringLiteral("Not set up"), Theme::Name::danger, repairOnly},
                      ThisMacRow{"notLinked", LinkState::of(Kind::notLinked), QStringLiteral("Not linked"),
                                 Theme::Name::danger, repairOnly},
                      ThisMacRow{"elsewhere", LinkState::of(Kind::linkedElsewhere),
                                 QStringLiteral("Linked to another account"), Theme::Name::danger,
                                 repairOnly},
                      ThisMacRow{"stopped",
                                 LinkState::of(Kind::stopped),
                                 QStringLiteral("Connector stopped"),
                                 Theme::Name::warning,
                                 {QStringLiteral("start"), QStringLiteral("repair")}},
                      ThisMacRow{"connecting",
                                 LinkState::of(Kind::connecting),
                                 QStringLiteral("Connecting"),
                                 Theme::Name::accent,
                                 {QStringLiteral("stop"), QStringLiteral("repair")}},
                      ThisMacRow{"connected",
                                 LinkState::of(Kind::connected),
                                 QStringLiteral("Connected"),
                                 Theme::Name::success,
                                 {QStringLiteral("stop"), QStringLiteral("repair")}},
                      ThisMacRow{"signInAgain", LinkState::of(Kind::signInAgain),
                                 QStringLiteral("Link again"), Theme::Name::danger, repairOnly}),
    [](const ::testing::TestParamInfo<ThisMacRow>& info) { return std::string(info.param.name); });

// Follows one card through a chain of changes, where each step builds on the state left by the
// step before. Moving a block therefore changes what the later ones see, such as the link that is
// still stopped when the buttons are listed.
TEST_F(SettingsPageTest, ThisMacShowsTheConnectorItsLastErrorAndTheSetup) {
    setup.setLink(LinkState::of(Kind::connected));
    model.setComputerName(QString());
    // An empty computer name falls back to "This Mac". This page lives only until the next open(),
    // so no reference to it is kept.
    EXPECT_EQ(value(&open(), "thisMac.name"), QStringLiteral("This Mac"));
    model.setComputerName(QStringLiteral("studio.local"));
    SettingsPage& page = open();
    EXPECT_EQ(value(&page, "thisMac.name"), QStringLiteral("studio.local"));
    // No local state has been set yet, so the connector counts as not installed and the repair
    // button offers a first setup.
    EXPECT_EQ(value(&page, "thisMac.connector"), QStringLiteral("Not installed"));
    EXPECT_EQ(requireChild<QAbstractButton>(&page, QStringLiteral("thisMac.repair"))->text(),
              QStringLiteral("Set Up This Mac"));

    ConnectorLocalState local;
    local.installed = true;
    local.installedVersion = QStringLiteral("0.9.3");
    // The status is optional and has to be given a value before lastError can be set through it.
    local.status = ConnectorStatusFile{};
    // The tags check that the error is passed on character by character; a row that stripped or
    // escaped them would fail the comparison below.
    local.status->lastError = QStringLiteral("Could not reach <b>Tolm</b>.");
    model.setLocal(local);
    EXPECT_EQ(value(&page, "thisMac.connector"), QStringLiteral("Version 0.9.3"));
    EXPECT_EQ(requireChild<QAbstractButton>(&page, QStringLiteral("thisMac.repair"))->text(),
              QStringLiteral("Repair or Update"));
    EXPECT_EQ(value(&page, "thisMac.lastError"), QStringLiteral("<none>"))
        << "connected hides the last error";
    // The local state is the same as before and only the link changes. The error row depends on
    // both: it needs an error to show and a link that is not connected.
    setup.setLink(LinkState::of(Kind::stopped));
    EXPECT_EQ(value(&page, "thisMac.lastError"), QStringLiteral("Could not reach <b>Tolm</b>."));
    EXPECT_EQ(color(&page, "thisMac.lastError"), Theme::nameText(Theme::Name::warning));
    // An empty error counts as no error, so the whole row goes away even though the link is still
    // stopped.
    local.status->lastError = QString();
    model.setLocal(local);
    EXPECT_EQ(value(&page, "thisMac.lastError"), QStringLiteral("<none>"));

    EXPECT_EQ(page.findChild<QWidget*>(QStringLiteral("thisMac.checklist")), nullptr);
    SetupProgress running;
    // While a setup runs, the checklist appears and the repair button is disabled, so a second
    // setup cannot be started from here.
    running.running = true;
    setup.setSetup(running);
    EXPECT_NE(page.findChild<QWidget*>(QStringLiteral("thisMac.checklist")), nullptr);
    EXPECT_FALSE(requireChild<QAbstractButton>(&page, QStringLiteral("thisMac.repair"))->isEnabled());
    SetupProgress failed;
    failed.error = QStringLiteral("A task is running.");
    // This code is what brings in the restart button. The checklist stays after the failure, so
    // the person can see how far the setup came.
    failed.errorCode = SettingsPage::updateRequiresRestart;
    setup.setSetup(failed);
    EXPECT_NE(page.findChild<QWidget*>(QStringLiteral("thisMac.checklist")), nullptr);
    // Start is here because the link is still stopped, restart because of the error code, and
    // repair as in every state.
    EXPECT_EQ(thisMacButtons(&page), (QStringList{QStringLiteral("start"), QStringLiteral("restartToUpdate"),
                                                  QStringLiteral("repair")}));

    for (const char* name : {"thisMac.start", "thisMac.restartToUpdate", "thisMac.repair"}) {
        // Each button is looked up just before its click, since the click before it may have
        // rebuilt the page.
        QTest::mouseClick(page.findChild<QAbstractButton*>(QString::fromLatin1(name)), Qt::LeftButton);
    }
    // The whole list is compared, so this also shows that nothing earlier in the test, such as
    // opening the page or changing the link, made a call of its own.
    EXPECT_EQ(model.calls,
              (QStringList{QStringLiteral("startConnector"), QStringLiteral("restartConnectorForUpdate"),
                           QStringLiteral("connectThisMac")}));
    // The setting starts on, so one click has to turn it off in the model and on the rebuilt
    // switch alike.
    click(toggle(&page, "automaticUpdates"));
    EXPECT_FALSE(model.automaticConnectorUpdates());
    EXPECT_FALSE(toggle(&page, "automaticUpdates")->isOn());
}

// One detection result and the status expected for it. No install at all is a case of its own,
// apart from an install with both fields empty.
struct AssistantRow {
    const char* name;
    std::optional<AssistantInstall> install;
    QString status;
    Theme::Name color;
    friend void PrintTo(const AssistantRow& row, std::ostream* out) { *out << row.name; }
};

// Builds an install from the two fields that decide the status; either may be missing.
AssistantInstall install(std::optional<QString> executable, std::optional<QString> bundledIn) {
    AssistantInstall made;
    made.executable = std::move(executable);
    made.bundledIn = std::move(bundledIn);
    return made;
}

// Needs neither page nor fakes, because assistantStatus is static and works from its argument
// alone.
class AssistantStatus : public ::testing::TestWithParam<AssistantRow> {};

TEST_P(AssistantStatus, SaysWhereTheAssistantWasFound) {
    EXPECT_EQ(SettingsPage::assistantStatus(GetParam().install),
              (SettingsPage::Status{GetParam().status, GetParam().color}));
}

// The two fields act separately: bundledIn decides the text and the executable decides the colour.
// ChatGPT with "/a/codex" gives "From ChatGPT" in success, and ChatGPT without a tool gives the
// same text in tertiary. An install with neither reads just like no install.
INSTANTIATE_TEST_SUITE_P(
    Detections, AssistantStatus,
    ::testing::Values(AssistantRow{"none", std::nullopt, QStringLiteral("Not found"), Theme::Name::tertiary},
                      AssistantRow{"bundledWithTool",
                                   install(QStringLiteral("/a/codex"), QStringLiteral("ChatGPT")),
                                   QStringLiteral("From ChatGPT"), Theme::Name::success},
                      AssistantRow{"bundledWithoutTool", install(std::nullopt, QStringLiteral("ChatGPT")),
                                   QStringLiteral("From ChatGPT"), Theme::Name::tertiary},
                      AssistantRow{"tool", install(QStringLiteral("/a/claude"), std::nullopt),
                                   QStringLiteral("Installed"), Theme::Name::success},
                      AssistantRow{"empty", install(std::nullopt, std::nullopt), QStringLiteral("Not found"),
                                   Theme::Name::tertiary}),
    [](const ::testing::TestParamInfo<AssistantRow>& info) { return std::string(info.param.name); });

TEST_F(SettingsPageTest, AssistantsAreCheckedAgainAndExplainThemselves) {
    SettingsPage& page = open();
    // Finds the label anew on each call, so it still works after Check Again has replaced the
    // rows.
    auto status = [&](const char* id) {
        return page.findChild<ThemedLabel*>(QStringLiteral("assistants.%1.status").arg(QLatin1String(id)))
            ->text();
    };
    EXPECT_EQ(status("quib"), QStringLiteral("Not found"));
    EXPECT_EQ(tolm::testing::shownToolTip(*page.findChild<QWidget*>(QStringLiteral("assistants.quib"))),
              QStringLiteral("Install Cursor and sign in, then choose Check Again."));
    // Qt tool tips treat text that looks like markup as rich text. A path with an ampersand,
    // quotes and angle brackets shows whether the page guards against that, as the tip has to read
    // exactly like the path.
    const QString path = QStringLiteral("/opt/R&D \"tools\"/<claude>");
    // Assigning this field notifies nobody, so only the Check Again click can bring the result
    // onto the page.
    model.detected = {{AssistantProvider::claude, install(path, std::nullopt)}};
    QTest::mouseClick(page.findChild<QAbstractButton*>(QStringLiteral("checkAgain")), Qt::LeftButton);
    EXPECT_EQ(status("claude"), QStringLiteral("Installed"));
    EXPECT_EQ(tolm::testing::shownToolTip(*page.findChild<QWidget*>(QStringLiteral("assistants.claude"))),
              path);
}

TEST_F(SettingsPageTest, OutsidePlacesOpenFromTheirButtons) {
    AppRelease release;
    release.version = QStringLiteral("1.5.0");
    // The download button belongs to the update offer, so a release has to be set or there would
    // be nothing to click.
    model.setUpdate(release);
    SettingsPage& page = open();
    QTest::mouseClick(page.findChild<QAbstractButton*>(QStringLiteral("notificationSettings")),
                      Qt::LeftButton);
    QTest::mouseClick(page.findChild<QAbstractButton*>(QStringLiteral("download")), Qt::LeftButton);
    EXPECT_EQ(model.calls,
              (QStringList{QStringLiteral("openNotificationSettings"), QStringLiteral("openDownloadPage")}));
}

TEST_F(SettingsPageTest, RemovingThisMacAsksFirstAndRemovesTheDeviceShownThen) {
    SettingsPage& page = open();
    page.show();
    // Without a device there is nothing to remove, and the button is not built.
    EXPECT_EQ(page.findChild<QAbstractButton*>(QStringLiteral("removeThisMac")), nullptr);
    const MacDevice device = addDevice();

    // Clicks the button and returns the open question. The check inside is EXPECT, because ASSERT
    // returns without a value and cannot be used in a lambda that returns a pointer.
    const auto ask = [&] {
        QTest::mouseClick(page.findChild<QAbstractButton*>(QStringLiteral("removeThisMac")), Qt::LeftButton);
        // The click has already returned while the question is still open, so the question must
        // not run an event loop of its own; if it did, the test would hang here.
        QMessageBox* confirmation = page.removeConfirmation();
        EXPECT_NE(confirmation, nullptr);
        return confirmation;
    };
    QMessageBox* dismissed = ask();
    EXPECT_EQ(dismissed->text(), QStringLiteral("Remove Studio?"));
    EXPECT_EQ(dismissed->informativeText(),
              QStringLiteral(
                  "Your phone can no longer reach Claude or Codex on this Mac until you set it up again."));
    // Return presses the default button, so that must be any button but the one that removes.
    EXPECT_NE(dismissed->defaultButton(), dismissed->findChild<QPushButton*>("removeConfirmation.remove"))
        << "Return never removes";
    dismissed->reject();
    QCoreApplication::processEvents();
    EXPECT_TRUE(model.calls.isEmpty());

    QMessageBox* confirmed = ask();
    MacDevice renamed = device;
    // Another device, m2, arrives under the same name while the question is open. The answer
    // belongs to the device the question was asked about, so m1 is removed.
    renamed.id = QStringLiteral("m2");
    model.setDevice(renamed);
    requireChild<QAbstractButton>(confirmed, "removeConfirmation.remove")->click();
    EXPECT_EQ(model.calls, QStringList{QStringLiteral("remove m1")});
}

// The confirmation is a window of the toolkit's own; it draws with the look the window shows, not with the
// desktop's palette.
TEST_F(SettingsPageTest, TheRemoveConfirmationDrawsWithTheThemesColoursInBothLooks) {
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(int(appearance));
        // The look is forced before the page and its question are created; each pass then opens a
        // page of its own over the same fakes.
        Theme::forceAppearance(appearance);
        addDevice();
        SettingsPage& page = open();
        page.show();
        requireChild<QAbstractButton>(&page, QStringLiteral("removeThisMac"))->click();
        QMessageBox* confirmation = page.removeConfirmation();
        ASSERT_NE(confirmation, nullptr);
        QCoreApplication::processEvents();
        const QImage picture = confirmation->grab().toImage();
        // A pixel close to the bottom left corner, where the dialog's own background is expected
        // and no text or button. It shows what was really painted, while the palette check below
        // covers the text colour.
        EXPECT_EQ(picture.pixelColor(2, picture.height() - 2), Theme::panel());
        EXPECT_EQ(confirmation->palette().color(QPalette::WindowText), Theme::ink());
        confirmation->reject();
    }
    // The forced look is shared by the whole process, so it is lifted here to keep it from
    // reaching later tests.
    Theme::forceAppearance(std::nullopt);
}

TEST_F(SettingsPageTest, EveryControlIsNamedAndReachedByTab) {
    // The device brings in the remove button, so the walk covers that too.
    addDevice();
    SettingsPage& page = open();
    page.resize(900, 900);
    // The walk answers with a description of what it found, so comparing with an empty string
    // prints the problems when the test fails.
    EXPECT_EQ(AccessibilityWalk::keyboardProblems(&page), "");
}

TEST_F(SettingsPageTest, TheRemoveConfirmationIsWalkedByTabClosesOnEscapeAndGivesFocusBack) {
    addDevice();
    SettingsPage& page = open();
    page.resize(900, 900);
    page.show();
    // A widget only gets keyboard focus in the active window, and a window shown by a test is not
    // sure to become active by itself.
    QApplication::setActiveWindow(&page);
    auto* remove = page.findChild<QAbstractButton*>(QStringLiteral("removeThisMac"));
    remove->setFocus(Qt::TabFocusReason);
    // Opens the question by keyboard, so that the button has focus beforehand and there is a place
    // for focus to return to.
    QTest::keyClick(remove, Qt::Key_Space);
    QMessageBox* confirmation = page.removeConfirmation();
    ASSERT_NE(confirmation, nullptr);
    EXPECT_EQ(AccessibilityWalk::keyboardProblems(confirmation), "");
    // The button is passed along as the control that must have focus again once Escape has closed
    // the question.
    EXPECT_EQ(AccessibilityWalk::escapeProblems(confirmation, remove), "");
    EXPECT_TRUE(model.calls.isEmpty());
}

// The page is rebuilt from the model after each change; the keyboard stays where the person was.
struct KeptFocusRow {
    const char* name;
    const char* focused;
    // The change under test. It gets both fakes and the widget that has focus, so a row can either
    // press a key there or change the model behind the page's back.
    std::function<void(FakeSettingsModel&, FakeHomeFeed&, QWidget* focus)> act;
    // The control that holds focus afterwards: the same one rebuilt, or the one that took its place.
    const char* afterwards;
    friend void PrintTo(const KeptFocusRow& row, std::ostream* out) { *out << row.name; }
};

class FocusAcrossRebuilds : public ::testing::TestWithParam<KeptFocusRow>, protected PageOverFakes {};

// In a settings row the inner switch takes the focus and not the row itself, so that is what is
// returned. Other controls are returned as they are, and a missing name gives null.
QWidget* focusTarget(QWidget* page, const char* name) {
    auto* named = page->findChild<QWidget*>(QString::fromLatin1(name));
    if (auto* setting = qobject_cast<SettingToggle*>(named)) {
        return setting->toggle();
    }
    return named;
}

TEST_P(FocusAcrossRebuilds, StaysOnTheSameControlOrItsReplacement) {
    addDevice();
    // A connected link gives the card its stop button, which one of the rows starts from.
    setup.setLink(LinkState::of(LinkState::Kind::connected));
    SettingsPage& page = open();
    page.resize(900, 700);
    page.show();
    QApplication::setActiveWindow(&page);
    QWidget* before = focusTarget(&page, GetParam().focused);
    ASSERT_NE(before, nullptr);
    before->setFocus(Qt::TabFocusReason);
    // If the control had not taken focus to begin with, the checks after the change would prove
    // nothing.
    ASSERT_TRUE(before->hasFocus());

    GetParam().act(model, setup, before);
    QCoreApplication::processEvents();

    QWidget* after = focusTarget(&page, GetParam().afterwards);
    ASSERT_NE(after, nullptr);
    // Only the addresses are compared. The old widget may be gone by now and must not be used.
    EXPECT_NE(after, before) << "the page was rebuilt";
    EXPECT_TRUE(after->hasFocus()) << (QApplication::focusWidget()
                                           ? QApplication::focusWidget()->metaObject()->className()
                                           : "nothing");
}

// The first two rows change the very control that has focus, the third changes something
// unrelated, and the last removes the focused control.
INSTANTIATE_TEST_SUITE_P(
    Changes, FocusAcrossRebuilds,
    ::testing::Values(KeptFocusRow{"spaceOnUpdatesSwitch", "automaticUpdates",
                                   [](FakeSettingsModel&, FakeHomeFeed&, QWidget* focus) {
                                       QTest::keyClick(focus, Qt::Key_Space);
                                   },
                                   "automaticUpdates"},
                      KeptFocusRow{"spaceOnRunWithoutAsking", "runWithoutAsking",
                                   [](FakeSettingsModel&, FakeHomeFeed&, QWidget* focus) {
                                       QTest::keyClick(focus, Qt::Key_Space);
                                   },
                                   "runWithoutAsking"},
                      KeptFocusRow{"anotherChangeWhileOnAButton", "checkAgain",
                                   [](FakeSettingsModel& model, FakeHomeFeed&, QWidget*) {
                                       model.setUser(AuthUser{QStringLiteral("u"),
                                                              QStringLiteral("ada@example.com"),
                                                              QStringLiteral("Ada"), std::nullopt});
                                   },
                                   "checkAgain"},
                      KeptFocusRow{"stopReplacedByStart", "thisMac.stop",
                                   [](FakeSettingsModel&, FakeHomeFeed& setup, QWidget*) {
                                       // Stopping takes away the stop button and adds start, so
                                       // focus has to move to start instead of being lost.
                                       setup.setLink(LinkState::of(LinkState::Kind::stopped));
                                   },
                                   "thisMac.start"}),
    [](const ::testing::TestParamInfo<KeptFocusRow>& info) { return std::string(info.param.name); });

} // namespace
} // namespace tolm
