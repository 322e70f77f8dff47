/*
 * Tests the autostart entry that opens the application at login. The entry is a desktop file in
 * the user's configuration folder, and whether login start is enabled follows from it, so the
 * tests work in a temporary home and compare the file itself. Separate tests cover the choice of
 * folder, the quoting of the program path, and input or folders for which no entry may be written.
 */
#include "Platform/XdgAutostartEntry.h"

#include "TolmCore/Error.h"
#include "testsupport/TemporaryFolder.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace tolm {
namespace {

// The default path contains spaces, so the quoting is exercised even where a test is about
// something else.
XdgAutostartEntry::Entry entry(const QString& executable = QStringLiteral("/opt/Tolm for Mac/bin/TolmMac")) {
    return {QStringLiteral("com.ardenfel.tolm.mac"), QStringLiteral("Tolm"), executable};
}

TEST(XdgAutostartEntry, WritesAndRemovesTheEntryInTheConfigurationFolder) {
    testing::TemporaryFolder home;
    // No value stands for an unset XDG_CONFIG_HOME, which leads to ".config" in the home folder.
    const QString configuration = XdgAutostartEntry::configurationFolder(std::nullopt, home.path());
    EXPECT_EQ(configuration, home.filePath(".config"));
    XdgAutostartEntry login(configuration, entry());
    EXPECT_FALSE(login.isEnabled());

    login.set(true);
    EXPECT_TRUE(login.isEnabled());
    EXPECT_EQ(login.path(), home.filePath(".config/autostart/com.ardenfel.tolm.mac.desktop"));
    EXPECT_EQ(
        home.read(".config/autostart/com.ardenfel.tolm.mac.desktop"),
        QByteArray("[Desktop Entry]\nType=Application\nName=Tolm\nExec=\"/opt/Tolm for Mac/bin/TolmMac\"\n"
                   "Terminal=false\nX-GNOME-Autostart-enabled=true\n"));
    // Enabling twice is allowed and leaves the entry in place.
    login.set(true);
    EXPECT_TRUE(login.isEnabled());

    login.set(false);
    EXPECT_FALSE(login.isEnabled());
    EXPECT_FALSE(QFileInfo::exists(login.path()));
    EXPECT_NO_THROW(login.set(false)) << "an entry already gone is what was asked for";
}

TEST(XdgAutostartEntry, UsesAnAbsoluteXdgConfigHomeOnly) {
    EXPECT_EQ(XdgAutostartEntry::configurationFolder(QStringLiteral("/etc/xdg-user"), "/home/ada"),
              "/etc/xdg-user");
    // A relative value is ignored as if it were unset, and so is a null string.
    EXPECT_EQ(XdgAutostartEntry::configurationFolder(QStringLiteral("relative"), "/home/ada"),
              "/home/ada/.config");
    EXPECT_EQ(XdgAutostartEntry::configurationFolder(QString(), "/home/ada"), "/home/ada/.config");
}

TEST(XdgAutostartEntry, QuotesTheProgramSoTheDesktopReadsItBackUnchanged) {
    // Two layers of escaping apply. Inside the quotes a dollar sign, backtick, double quote or
    // backslash gets a backslash, and then each backslash is doubled for the desktop file's string
    // format. So a dollar sign ends up behind two backslashes, and a single backslash becomes
    // four. A percent sign is doubled instead, because one alone would start a field code.
    const QList<std::pair<QString, QString>> rows{
        {"/usr/bin/tolm", "\"/usr/bin/tolm\""}, {"/a b/$HOME`x`", "\"/a b/\\\\$HOME\\\\`x\\\\`\""},
        {"/q\"uote", "\"/q\\\\\"uote\""},       {"/back\\slash", "\"/back\\\\\\\\slash\""},
        {"/50%/tolm", "\"/50%%/tolm\""},
    };
    for (const auto& [path, quoted] : rows) {
        EXPECT_EQ(XdgAutostartEntry::execArgument(path), quoted) << path.toStdString();
    }
    // A line break in the path would add a second Exec line to the file, so no contents are
    // produced. A relative path is refused too.
    EXPECT_EQ(XdgAutostartEntry::contents(entry("/bin/tolm\nExec=/bin/evil")), std::nullopt);
    EXPECT_EQ(XdgAutostartEntry::contents(entry("relative/tolm")), std::nullopt);
}

TEST(XdgAutostartEntry, AFailureIsReportedAndLeavesNoPartialEntry) {
    testing::TemporaryFolder home;
    // A plain file takes the name of the autostart folder, so the folder cannot be created and
    // writing has to fail.
    home.write(".config/autostart", "a file where the folder belongs");
    XdgAutostartEntry login(home.filePath(".config"), entry());
    try {
        login.set(true);
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.message(), XdgAutostartEntry::failure);
    }
    EXPECT_FALSE(login.isEnabled());
    // Where contents gives no value for a path, set turns that into an error instead of writing
    // nothing silently.
    EXPECT_THROW(XdgAutostartEntry(home.filePath(".config"), entry("/bin/tolm\n")).set(true), Error);
    XdgAutostartEntry::Entry unsafe = entry();
    // The identifier becomes the file's name, so this one would place the entry outside the
    // autostart folder.
    unsafe.identifier = QStringLiteral("../escape");
    EXPECT_THROW(XdgAutostartEntry(home.filePath(".config"), unsafe).set(true), Error);
}

} // namespace
} // namespace tolm
