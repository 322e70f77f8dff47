/*
 * Tests how an installed application is found by its bundle identifier. The parameterized part
 * feeds property list bytes straight to the parser, and the last test builds bundles in temporary
 * folders and searches them. Both use informationList to wrap a few keys in a complete XML
 * property list, so a row shows just the keys that matter.
 */
#include "Platform/BundleApplicationLocator.h"

#include "testsupport/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace {

using tolm::BundleApplicationLocator;

QByteArray informationList(const QByteArray& dictionary) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>)" + dictionary +
           "</dict>\n</plist>\n";
}

struct ListRow {
    const char* name;
    QByteArray bytes;
    // Absent when the bytes hold no usable identifier at the top level.
    std::optional<QString> identifier;
    // Makes GoogleTest print the row's name in a failure, rather than a dump of the struct's
    // bytes.
    friend void PrintTo(const ListRow& row, std::ostream* out) { *out << row.name; }
};

class InformationList : public ::testing::TestWithParam<ListRow> {};

TEST_P(InformationList, ReadsTheTopLevelIdentifier) {
    EXPECT_EQ(BundleApplicationLocator::bundleIdentifier(GetParam().bytes), GetParam().identifier);
}

// AfterNestedValues puts two traps before the real key: the same key inside a nested dictionary,
// and its name as a plain string in an array. A parser that took the first match would return
// "inner" instead of "outer". NotAString has the right key with an integer value, and Binary
// begins like a binary property list; both give no identifier, as does empty input.
INSTANTIATE_TEST_SUITE_P(
    Rows, InformationList,
    ::testing::Values(
        ListRow{"Plain", informationList("<key>CFBundleIdentifier</key><string>com.openai.chat</string>"),
                QString("com.openai.chat")},
        ListRow{"AfterNestedValues",
                informationList(
                    "<key>Nested</key><dict><key>CFBundleIdentifier</key><string>inner</string></dict>"
                    "<key>List</key><array><string>CFBundleIdentifier</string></array>"
                    "<key>CFBundleIdentifier</key><string>outer</string>"),
                QString("outer")},
        ListRow{"OnlyNested",
                informationList("<key>Nested</key><dict><key>CFBundleIdentifier</key>"
                                "<string>inner</string></dict>"),
                std::nullopt},
        ListRow{"NotAString", informationList("<key>CFBundleIdentifier</key><integer>4</integer>"),
                std::nullopt},
        ListRow{"Missing", informationList("<key>CFBundleName</key><string>Codex</string>"), std::nullopt},
        ListRow{"Binary", QByteArray("bplist00\xd1\x01\x02", 11), std::nullopt},
        ListRow{"Empty", QByteArray(), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The order of the folders given to the locator decides between two bundles with the same
// identifier.
TEST(BundleApplicationLocatorTest, FindsTheFirstBundleWithTheIdentifierInFolderOrder) {
    tolm::testing::TemporaryFolder system;
    tolm::testing::TemporaryFolder user;
    // Writes a minimal bundle, just the Info.plist with its identifier, and returns the path the
    // locator is expected to report.
    const auto bundle = [](const tolm::testing::TemporaryFolder& folder, const QString& name,
                           const QByteArray& id) {
        folder.write(name + "/Contents/Info.plist",
                     informationList("<key>CFBundleIdentifier</key><string>" + id + "</string>"));
        return folder.filePath(name);
    };
    // The user's copy is written first, so a result that followed creation order would show up as
    // the wrong path below.
    bundle(user, "ChatGPT.app", "com.openai.chat");
    const QString codex = bundle(user, "Codex.app", "com.openai.codex");
    const QString chat = bundle(system, "ChatGPT.app", "com.openai.chat");
    // Has a valid Info.plist but no ".app" ending on its folder, so the locator must not report
    // it.
    bundle(system, "Cursor", "com.todesktop.230313mzl4w4u92");

    // System comes before user, so the system copy of the chat application wins, while the one
    // found just in the user folder is still reached. The last folder does not exist and must not
    // stop the search.
    const BundleApplicationLocator locator({system.path(), user.path(), system.filePath("absent")});
    EXPECT_EQ(locator.applicationPath("com.openai.chat"), chat);
    EXPECT_EQ(locator.applicationPath("com.openai.codex"), codex);
    EXPECT_EQ(locator.applicationPath("com.todesktop.230313mzl4w4u92"), std::nullopt);
    EXPECT_EQ(locator.applicationPath("com.anthropic.claudefordesktop"), std::nullopt);
}

} // namespace
