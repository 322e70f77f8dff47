/*
 * Checks how usage counts, a user's identity and linked Macs turn into text on the profile page.
 * The tables for lid-closed time and streaks call the figures function directly with a fixed day,
 * so the clock plays no part; the other tests build a page on a fake feed and find its widgets by
 * object name. Some fill the feed before the page exists and some after, which covers both the
 * first drawing and the update on a change.
 */
#include "TolmMac/UI/Settings/ProfilePage.h"

#include "AccessibilityWalk.h"
#include "TolmMac/UI/Components/StatusDot.h"
#include "TolmMac/UI/Settings/ProfileFigures.h"
#include "testsupport/UI/Settings/FakeProfileFeed.h"

#include <QCoreApplication>
#include <QLabel>

#include <gtest/gtest.h>
#include <ostream>

namespace tolm {
namespace {

// The streak rows are written around this date, so changing it means changing them as well.
const QDate today(2026, 12, 17);

// The name is made from the id, so "a" is shown as "Mac a".
MacDevice mac(const QString& id, bool connected, bool pending = false) {
    MacDevice device;
    device.id = id;
    device.name = QStringLiteral("Mac ") + id;
    device.connected = connected;
    device.pendingApproval = pending;
    return device;
}

// The marker tells a missing label from one with empty text; the identity table relies on it to
// expect no email label at all.
QString text(QWidget* root, const char* name) {
    auto* label = root->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<none>");
}

// Keeps the order in which Qt finds the labels, and callers compare that order too.
QStringList texts(QWidget* root, const char* name) {
    QStringList found;
    for (QLabel* label : root->findChildren<QLabel*>(QString::fromLatin1(name))) {
        found.append(label->text());
    }
    return found;
}

struct LidTimeRow {
    double seconds;
    const char* shown;
    // GoogleTest calls this to describe a failing row; without it the struct would be printed as
    // raw bytes.
    friend void PrintTo(const LidTimeRow& row, std::ostream* out) { *out << row.seconds << "s"; }
};

class LidClosedTime : public testing::TestWithParam<LidTimeRow> {};

TEST_P(LidClosedTime, ShowsCompactHours) {
    LocalStats stats;
    stats.awakeSeconds = GetParam().seconds;
    // Figures are read by position: lid-closed time is the third, as on the page.
    EXPECT_EQ(ProfileFigures::of(stats, today)[2].value, QString::fromUtf8(GetParam().shown));
}

// Below an hour the minutes are cut, not rounded: 1799 seconds is 29.98 minutes and shows 29m.
// From 3600 there is one decimal, and from 36000 none. The limit applies to the seconds before
// rounding, so 35999 still takes the decimal form and rounds up to 10.0h, while one second more
// gives 10h.
INSTANTIATE_TEST_SUITE_P(Seconds, LidClosedTime,
                         testing::Values(LidTimeRow{0, "0m"}, LidTimeRow{59, "0m"}, LidTimeRow{1799, "29m"},
                                         LidTimeRow{3600, "1.0h"}, LidTimeRow{5400, "1.5h"},
                                         LidTimeRow{35999, "10.0h"}, LidTimeRow{36000, "10h"},
                                         LidTimeRow{90000, "25h"}));

struct StreakRow {
    // Becomes part of the test's name, so it must be unique in its table and hold only letters and
    // digits.
    const char* name;
    QStringList days;
    QString longest;
    QString current;
    friend void PrintTo(const StreakRow& row, std::ostream* out) { *out << row.name; }
};

class Streaks : public testing::TestWithParam<StreakRow> {};

// The labels are checked along with the values, since a swap of the two streaks would go unnoticed
// in rows where both are equal.
TEST_P(Streaks, ShowLongestBeforeCurrent) {
    LocalStats stats;
    stats.activeDays = GetParam().days;
    const QList<ProfileFigures::Figure> figures = ProfileFigures::of(stats, today);
    EXPECT_EQ(figures[3].label, QStringLiteral("Longest streak"));
    EXPECT_EQ(figures[3].value, GetParam().longest);
    EXPECT_EQ(figures[4].label, QStringLiteral("Current streak"));
    EXPECT_EQ(figures[4].value, GetParam().current);
}

// A run that ended yesterday still counts as current, so the 14th to the 16th give 3 days on the
// 17th. In the last row the 4th is missing, which ends the first run at three; the 5th and the
// 17th stand alone, so the longest is 3 and the current 1.
INSTANTIATE_TEST_SUITE_P(
    Days, Streaks,
    testing::Values(
        StreakRow{"none", {}, QStringLiteral("0 days"), QStringLiteral("0 days")},
        StreakRow{
            "todayOnly", {QStringLiteral("2026-12-17")}, QStringLiteral("1 day"), QStringLiteral("1 day")},
        StreakRow{"endsYesterday",
                  {QStringLiteral("2026-12-14"), QStringLiteral("2026-12-15"), QStringLiteral("2026-12-16")},
                  QStringLiteral("3 days"),
                  QStringLiteral("3 days")},
        StreakRow{"gapEndsRun",
                  {QStringLiteral("2026-12-01"), QStringLiteral("2026-12-02"), QStringLiteral("2026-12-03"),
                   QStringLiteral("2026-12-05"), QStringLiteral("2026-12-17")},
                  QStringLiteral("3 days"),
                  QStringLiteral("1 day")}),
    [](const testing::TestParamInfo<StreakRow>& info) { return std::string(info.param.name); });

// No active days are set, so both streaks are zero whatever the date.
TEST(ProfilePage, ShowsLocalCountsWithoutGrouping) {
    FakeProfileFeed feed;
    LocalStats stats;
    stats.tasksSent = 12345;
    stats.approvalsAnswered = 1000;
    stats.awakeSeconds = 5400;
    feed.setStats(stats);
    ProfilePage page(feed);
    EXPECT_EQ(texts(&page, "figureValue"),
              (QStringList{QStringLiteral("12345"), QStringLiteral("1000"), QStringLiteral("1.5h"),
                           QStringLiteral("0 days"), QStringLiteral("0 days")}));
    EXPECT_EQ(texts(&page, "figureLabel"),
              (QStringList{QStringLiteral("Tasks sent"), QStringLiteral("Approvals"),
                           QStringLiteral("Lid-closed time"), QStringLiteral("Longest streak"),
                           QStringLiteral("Current streak")}));

    // The page already exists here, so the new count has to reach it through the feed.
    stats.tasksSent = 7;
    feed.setStats(stats);
    EXPECT_EQ(texts(&page, "figureValue").first(), QStringLiteral("7"));
}

struct IdentityRow {
    const char* name;
    // No value means nobody is signed in, which differs from a user without name and email.
    std::optional<AuthUser> user;
    QString shownName;
    QString shownEmail;
    friend void PrintTo(const IdentityRow& row, std::ostream* out) { *out << row.name; }
};

class Identity : public testing::TestWithParam<IdentityRow> {};

TEST_P(Identity, ShowsNameAndEmail) {
    FakeProfileFeed feed;
    feed.setUser(GetParam().user);
    ProfilePage page(feed);
    EXPECT_EQ(text(&page, "profileName"), GetParam().shownName);
    EXPECT_EQ(text(&page, "profileEmail"), GetParam().shownEmail);
}

// The id is fixed and the last field stays empty, as the rows vary only email and name.
AuthUser user(std::optional<QString> email, std::optional<QString> name) {
    return AuthUser{QStringLiteral("u1"), std::move(email), std::move(name), std::nullopt};
}

// The shown name falls back step by step: a name of blanks gives way to the part of the email
// before the @, a user with neither is "Tolm user", and no user at all is "Tolm". Without an email
// the label is absent, not empty.
INSTANTIATE_TEST_SUITE_P(
    Users, Identity,
    testing::Values(IdentityRow{"named",
                                user(QStringLiteral("ada@example.com"), QStringLiteral("Ada Lovelace")),
                                QStringLiteral("Ada Lovelace"), QStringLiteral("ada@example.com")},
                    IdentityRow{"blankName", user(QStringLiteral("ada@example.com"), QStringLiteral("   ")),
                                QStringLiteral("ada"), QStringLiteral("ada@example.com")},
                    IdentityRow{"noEmail", user(std::nullopt, QStringLiteral("Ada")), QStringLiteral("Ada"),
                                QStringLiteral("<none>")},
                    IdentityRow{"nothing", user(std::nullopt, std::nullopt), QStringLiteral("Tolm user"),
                                QStringLiteral("<none>")},
                    IdentityRow{"signedOut", std::nullopt, QStringLiteral("Tolm"), QStringLiteral("<none>")}),
    [](const testing::TestParamInfo<IdentityRow>& info) { return std::string(info.param.name); });

TEST(ProfilePage, ListsLinkedMacsWithStateAndDividersBetween) {
    FakeProfileFeed feed;
    ProfilePage page(feed);
    EXPECT_EQ(text(&page, "noMacs"), QStringLiteral("No Macs are linked yet."));
    EXPECT_TRUE(page.findChildren<QWidget*>(QStringLiteral("deviceDivider")).isEmpty());

    feed.setDevices({mac(QStringLiteral("a"), true)});
    EXPECT_EQ(page.findChildren<QWidget*>(QStringLiteral("deviceRow")).size(), 1);
    EXPECT_TRUE(page.findChildren<QWidget*>(QStringLiteral("deviceDivider")).isEmpty());
    // Qt would also find a hidden widget, so the text must really have left the page, and before
    // any event is processed.
    EXPECT_EQ(page.findChild<QWidget*>(QStringLiteral("noMacs")), nullptr);

    feed.setThisDeviceId(QStringLiteral("b"));
    // The four Macs cover each mix of connected and pending.
    feed.setDevices({mac(QStringLiteral("a"), true), mac(QStringLiteral("b"), false),
                     mac(QStringLiteral("c"), true, true), mac(QStringLiteral("d"), false, true)});
    EXPECT_EQ(texts(&page, "deviceName"),
              (QStringList{QStringLiteral("Mac a"), QStringLiteral("Mac b (this Mac)"),
                           QStringLiteral("Mac c"), QStringLiteral("Mac d")}));
    // Waiting for approval outranks the connection in the text, whereas the dot below follows the
    // connection alone: c and d read the same but differ in color.
    EXPECT_EQ(texts(&page, "deviceState"),
              (QStringList{QStringLiteral("Online"), QStringLiteral("Offline"),
                           QStringLiteral("Waiting for approval"), QStringLiteral("Waiting for approval")}));
    QList<Theme::Name> dots;
    for (StatusDot* dot : page.findChildren<StatusDot*>(QStringLiteral("deviceDot"))) {
        dots.append(dot->color());
        EXPECT_FALSE(dot->isPulsing());
    }
    EXPECT_EQ(dots, (QList<Theme::Name>{Theme::Name::success, Theme::Name::tertiary, Theme::Name::success,
                                        Theme::Name::tertiary}));
    // Dividers stand between rows only, so four rows have three.
    EXPECT_EQ(page.findChildren<QWidget*>(QStringLiteral("deviceDivider")).size(), 3);

    // Clearing the id must rename the row without a new device list.
    feed.setThisDeviceId(std::nullopt);
    EXPECT_FALSE(texts(&page, "deviceName").join(QLatin1Char(',')).contains(QStringLiteral("this Mac")));
}

TEST(ProfilePage, KeepsTheShellsAccountMenuAcrossRedraws) {
    FakeProfileFeed feed;
    // Created without a parent; once it sits among the page's descendants, Qt deletes it together
    // with the page.
    auto* menu = new QWidget;
    ProfilePage page(feed, menu);
    page.resize(900, 700);
    page.show();
    // Adding and then removing a Mac makes the page update twice, and the menu has to survive
    // both.
    feed.setDevices({mac(QStringLiteral("a"), true)});
    feed.setDevices({});
    QCoreApplication::processEvents();
    EXPECT_EQ(page.findChildren<QWidget*>().contains(menu), true);
    EXPECT_TRUE(menu->isVisible());
    // Mapped to the page's coordinates, the menu's left edge must lie beyond the middle, 450 of
    // 900.
    EXPECT_GT(menu->mapTo(&page, QPoint()).x(), page.width() / 2) << "at the trailing edge";
}

TEST(ProfilePage, EveryControlIsNamedAndTabVisitsEachOnce) {
    FakeProfileFeed feed;
    // One linked Mac puts a device row on the page, so the walk includes it.
    feed.setDevices({mac(QStringLiteral("a"), true)});
    ProfilePage page(feed);
    page.resize(900, 700);
    EXPECT_EQ(AccessibilityWalk::keyboardProblems(&page), "");
}

} // namespace
} // namespace tolm
