/*
 * Tests which settings program is chosen for the running desktop and how it is started. The
 * parameterized part checks the order of the candidates alone, without starting anything. The
 * later tests run the opener against a temporary program folder, once with fake shell scripts that
 * record how they were called and once with nothing installed.
 */
#include "Platform/DesktopNotificationSettingsOpener.h"

#include "testsupport/RunTask.h"
#include "testsupport/TemporaryFolder.h"

#include <QFile>

#include <gtest/gtest.h>
#include <ostream>

namespace {

using tolm::DesktopNotificationSettingsOpener;
using Panel = DesktopNotificationSettingsOpener::Panel;

// Reduces panels to their program names, so order can be compared without regard to arguments.
QStringList programs(const QList<Panel>& panels) {
    QStringList names;
    for (const Panel& panel : panels) {
        names.append(panel.program);
    }
    return names;
}

struct DesktopRow {
    const char* name;
    QString currentDesktop;
    // The program expected at the front for this desktop.
    QString first;
    friend void PrintTo(const DesktopRow& row, std::ostream* out) { *out << row.name; }
};

class NotificationPanelFirst : public ::testing::TestWithParam<DesktopRow> {};

TEST_P(NotificationPanelFirst, IsTheRunningDesktopsOwnAndEveryOtherStaysAsAFallback) {
    const QList<Panel> known = DesktopNotificationSettingsOpener::knownPanels();
    const QStringList order =
        programs(DesktopNotificationSettingsOpener::ordered(known, GetParam().currentDesktop));
    // An equal count shows that ordering moved the panels and dropped none; the others have to
    // stay, since the desktop's own panel may not be installed.
    ASSERT_EQ(order.size(), known.size());
    EXPECT_EQ(order.first(), GetParam().first);
}

// "ubuntu:GNOME" is a colon-separated list in which the second name is the one that matches.
// "mate" is in lower case and still matches. The empty value names no desktop, so the listed order
// stays, with gnome-control-center in front.
INSTANTIATE_TEST_SUITE_P(
    Desktops, NotificationPanelFirst,
    ::testing::Values(DesktopRow{"gnome", "GNOME", "gnome-control-center"},
                      DesktopRow{"ubuntu", "ubuntu:GNOME", "gnome-control-center"},
                      DesktopRow{"plasma", "KDE", "systemsettings"},
                      DesktopRow{"xfce", "XFCE", "xfce4-notifyd-config"},
                      DesktopRow{"cinnamon", "X-Cinnamon", "cinnamon-settings"},
                      DesktopRow{"lowerCase", "mate", "mate-notification-properties"},
                      DesktopRow{"unknownKeepsTheListedOrder", "", "gnome-control-center"}),
    [](const ::testing::TestParamInfo<DesktopRow>& info) { return std::string(info.param.name); });

// Both programs are installed, and the GNOME one comes first in the listed order, so starting
// systemsettings shows that the KDE value made the choice.
TEST(DesktopNotificationSettingsOpenerTest, StartsTheDesktopsInstalledPanelWithItsArguments) {
    tolm::testing::TemporaryFolder folder;
    const QString record = folder.filePath("arguments");
    // Each fake writes its own name and its bracketed arguments to a temporary file, then renames
    // it. The rename makes the record appear complete, so the wait below cannot catch it half
    // written.
    for (const char* name : {"bin/systemsettings", "bin/gnome-control-center"}) {
        const QString program = folder.write(
            name, QByteArray("#!/bin/sh\nprintf '%s' \"$(basename \"$0\")\" > \"$RECORD.tmp\"\n"
                             "for a in \"$@\"; do printf '[%s]' \"$a\"; done >> \"$RECORD.tmp\"\n"
                             "mv \"$RECORD.tmp\" \"$RECORD\"\n"));
        // Without the execute permission the script could not be started as a program.
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QProcessEnvironment environment;
    environment.insert("RECORD", record);
    environment.insert("XDG_CURRENT_DESKTOP", "KDE");

    DesktopNotificationSettingsOpener opener(DesktopNotificationSettingsOpener::knownPanels(), environment,
                                             {folder.filePath("bin")});
    // No value means no error: the opener returns text just when it has something to tell the
    // user.
    EXPECT_EQ(opener.open(), std::nullopt);
    // The program runs as a separate process, so its record can appear after open has returned.
    ASSERT_TRUE(tolm::testing::waitUntil([&] { return QFile::exists(record); }));
    EXPECT_EQ(folder.read("arguments"), "systemsettings[kcm_notifications]");
}

TEST(DesktopNotificationSettingsOpenerTest, SaysWhereToLookWhenNoPanelIsInstalled) {
    tolm::testing::TemporaryFolder folder;
    // The "bin" folder is never created here, so no candidate can be found in it.
    DesktopNotificationSettingsOpener opener(DesktopNotificationSettingsOpener::knownPanels(), {},
                                             {folder.filePath("bin")});
    EXPECT_EQ(opener.open(), DesktopNotificationSettingsOpener::notFound);
}

} // namespace
