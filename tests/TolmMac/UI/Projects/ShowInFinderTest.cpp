/*
 * Runs a table of paths through DesktopFolderOpener against a real temporary tree holding a
 * folder, a script and a link to each. The static check must return the path to show, or an empty
 * string to refuse it. showFolder is called just for the refused rows, so the test does not ask
 * for an existing folder to be opened.
 */
#include "TolmMac/UI/Components/DesktopFolderOpener.h"
#include "testsupport/TemporaryFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace tolm {
namespace {

// Only an existing folder is ever handed to the file manager; a file would be opened (and perhaps run) by
// its default application.
TEST(ShowInFinderTest, OnlyExistingFoldersAreShown) {
    const testing::TemporaryFolder root;
    QDir(root.path()).mkpath(QStringLiteral("project/src"));
    const QString file = root.write(QStringLiteral("project/run.sh"), "#!/bin/sh\n");
    const QString folder = root.filePath(QStringLiteral("project"));
    ASSERT_TRUE(QFile::link(folder, root.filePath(QStringLiteral("linked"))));
    // Asserted because a link that failed to appear would be refused as a missing path, and the
    // "link to a file" row would pass for the wrong reason.
    ASSERT_TRUE(QFile::link(file, root.filePath(QStringLiteral("linked-file"))));

    // An empty `shown` means refusal. A trailing slash is dropped, while a link to a folder keeps
    // its own path and is not resolved to its target.
    const struct {
        const char* name;
        QString path;
        QString shown;
    } rows[] = {
        {"a folder", folder, folder},
        {"with a trailing slash", folder + QStringLiteral("/"), folder},
        {"through a link to a folder", root.filePath(QStringLiteral("linked")),
         root.filePath(QStringLiteral("linked"))},
        {"a file", file, QString()},
        {"a link to a file", root.filePath(QStringLiteral("linked-file")), QString()},
        {"nothing there", root.filePath(QStringLiteral("missing")), QString()},
        {"a relative path", QStringLiteral("project"), QString()},
        {"empty", QString(), QString()},
    };
    DesktopFolderOpener opener;
    for (const auto& row : rows) {
        EXPECT_EQ(DesktopFolderOpener::existingFolder(row.path), row.shown) << row.name;
        if (row.shown.isEmpty()) {
            EXPECT_FALSE(opener.showFolder(row.path)) << row.name;
        }
    }
}

} // namespace
} // namespace tolm
