#include "TolmMac/UI/Settings/SettingsPage.h"

#include "AccessibilityWalk.h"
#include "Platform/LaunchAtLogin.h"
#include "TolmMac/Support/UserFacingError.h"
#include "TolmMac/UI/Components/InfoRow.h"
#include "TolmMac/UI/Components/SettingToggle.h"
#include "TolmMac/UI/Components/Switch.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "testsupport/UI/Settings/FakeSettingsModel.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>
#include <ostream>

namespace tolm {
namespace {

class FakeLoginItem final : public LaunchAtLogin {
public:
    bool isEnabled() const override { return enabled; }
    void set(bool on) override {
        calls.append(on);
        if (refuses) {
            throw UserFacingError(QStringLiteral("refused"));
        }
        enabled = on && !heldForApproval;
    }
    bool enabled = false;
    bool refuses = false;
    bool heldForApproval = false;
    QList<bool> calls;
};

SettingToggle* toggle(QWidget* page, const char* name) {
    return page->findChild<SettingToggle*>(QString::fromLatin1(name));
}

QString value(QWidget* page, const char* name) {
    auto* row = page->findChild<InfoRow*>(QString::fromLatin1(name));
    return row ? row->valueLabel()->text() : QStringLiteral("<none>");
}

void click(SettingToggle* setting) {
    QTest::mouseClick(setting->toggle(), Qt::LeftButton);
    QCoreApplication::processEvents();
}

struct SignedInRow {
    const char* name;
    std::optional<AuthUser> user;
    QString shown;
    friend void PrintTo(const SignedInRow& row, std::ostream* out) { *out << row.name; }
};

class SignedInAs : public testing::TestWithParam<SignedInRow> {};

TEST_P(SignedInAs, ShowsEmailElseNameElseUnknown) {
    FakeSettingsModel model;
    FakeLoginItem login;
    model.setUser(GetParam().user);
    SettingsPage page(model, login);
    EXPECT_EQ(value(&page, "signedInAs"), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Users, SignedInAs,
    testing::Values(SignedInRow{"email",
                                AuthUser{QStringLiteral("u"), QStringLiteral("ada@example.com"),
                                         QStringLiteral("Ada"), std::nullopt},
                                QStringLiteral("ada@example.com")},
                    SignedInRow{
                        "nameOnly",
                        AuthUser{QStringLiteral("u"), std::nullopt, QStringLiteral("Ada"), std::nullopt},
                        QStringLiteral("Ada")},
                    SignedInRow{"nobody", std::nullopt, QStringLiteral("Unknown")}),
    [](const testing::TestParamInfo<SignedInRow>& info) { return std::string(info.param.name); });

TEST(SettingsPage, ServiceVersionAndUpdateFollowTheModel) {
    FakeSettingsModel model;
    FakeLoginItem login;
    SettingsPage page(model, login);
    EXPECT_EQ(value(&page, "service"), QStringLiteral("Tolm"));
    EXPECT_EQ(value(&page, "version"), QStringLiteral("1.4.2"));
    EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("updateOffer")), nullptr);
    model.setProduction(false);
    AppRelease release;
    release.version = QStringLiteral("1.5.0");
    model.setUpdate(release);
    QCoreApplication::processEvents();
    EXPECT_EQ(value(&page, "service"), QStringLiteral("Tolm development"));
    EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("updateOffer"))->text(),
              QStringLiteral("Tolm 1.5.0 is available."));
}

TEST(SettingsPage, SignOutAsksNoConfirmation) {
    FakeSettingsModel model;
    FakeLoginItem login;
    SettingsPage page(model, login);
    QTest::mouseClick(page.findChild<QAbstractButton*>(QStringLiteral("signOut")), Qt::LeftButton);
    EXPECT_EQ(model.signOuts, 1);
}

TEST(SettingsPage, RunPreferenceSwitchReturnsWhenTheWriteFails) {
    FakeSettingsModel model;
    FakeLoginItem login;
    SettingsPage page(model, login);
    click(toggle(&page, "runWithoutAsking"));
    EXPECT_TRUE(model.quibRunsWithoutAsking());
    EXPECT_TRUE(toggle(&page, "runWithoutAsking")->isOn());

    model.quibWriteFails = true;
    click(toggle(&page, "runWithoutAsking"));
    EXPECT_TRUE(model.quibRunsWithoutAsking());
    EXPECT_TRUE(toggle(&page, "runWithoutAsking")->isOn());
    ASSERT_EQ(model.notices.size(), 1);
    EXPECT_EQ(model.notices.first().first, Notice::Tone::warning);
}

TEST(SettingsPage, PhoneAccessWaitsForTheServiceAndIsOffWithoutADevice) {
    FakeSettingsModel model;
    FakeLoginItem login;
    SettingsPage page(model, login);
    EXPECT_FALSE(toggle(&page, "phoneAccess")->isEnabled());
    EXPECT_TRUE(toggle(&page, "phoneAccess")->isOn());

    MacDevice device;
    device.id = QStringLiteral("m1");
    device.name = QStringLiteral("Studio");
    model.setDevice(device);
    QCoreApplication::processEvents();
    click(toggle(&page, "phoneAccess"));
    EXPECT_EQ(model.enabledCalls, QList<bool>{false});
    EXPECT_TRUE(toggle(&page, "phoneAccess")->isOn());
    device.connectionEnabled = false;
    model.setDevice(device);
    QCoreApplication::processEvents();
    EXPECT_FALSE(toggle(&page, "phoneAccess")->isOn());
}

struct LoginRow {
    const char* name;
    bool refuses;
    bool heldForApproval;
    bool shownAfter;
    int notices;
    friend void PrintTo(const LoginRow& row, std::ostream* out) { *out << row.name; }
};

class LoginItemSwitch : public testing::TestWithParam<LoginRow> {};

TEST_P(LoginItemSwitch, ShowsWhatTheSystemHolds) {
    FakeSettingsModel model;
    FakeLoginItem login;
    login.refuses = GetParam().refuses;
    login.heldForApproval = GetParam().heldForApproval;
    SettingsPage page(model, login);
    click(toggle(&page, "openAtLogin"));
    EXPECT_EQ(login.calls, QList<bool>{true});
    EXPECT_EQ(toggle(&page, "openAtLogin")->isOn(), GetParam().shownAfter);
    ASSERT_EQ(model.notices.size(), GetParam().notices);
    if (GetParam().notices > 0) {
        EXPECT_EQ(model.notices.first().second, SettingsPage::loginItemFailed);
    }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, LoginItemSwitch,
                         testing::Values(LoginRow{"registered", false, false, true, 0},
                                         LoginRow{"heldForApproval", false, true, false, 0},
                                         LoginRow{"refused", true, false, false, 1}),
                         [](const testing::TestParamInfo<LoginRow>& info) {
                             return std::string(info.param.name);
                         });

TEST(SettingsPage, EveryControlIsNamedAndReachedByTab) {
    FakeSettingsModel model;
    FakeLoginItem login;
    MacDevice device;
    device.id = QStringLiteral("m1");
    model.setDevice(device);
    SettingsPage page(model, login);
    page.resize(900, 900);
    EXPECT_TRUE(AccessibilityWalk::namelessFocusable(&page).isEmpty());
    const QList<QWidget*> visited = AccessibilityWalk::tabCycle(&page);
    for (QWidget* control : AccessibilityWalk::tabbable(&page)) {
        EXPECT_TRUE(visited.contains(control)) << control->objectName().toStdString();
    }
}

} // namespace
} // namespace tolm
