/*
 * Checks what survives in the preferences file and how stored values become ModelPreferences. The
 * store tests write through one PreferencesStore and read back through another on the same path,
 * or start from a file that is damaged or can't be written. A damaged file is moved aside before a
 * new one is written, and if neither is possible the values live in memory only. The last test
 * feeds stored JSON values through ModelPreferences::read, which has its own rule for each kind of
 * key.
 */
#include "TolmMac/App/ModelPreferences.h"
#include "TolmMac/App/PreferencesStore.h"
#include "testsupport/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace tolm {
namespace {

TEST(PreferencesStore, KeepsEachValuesTypeAcrossInstances) {
    testing::TemporaryFolder folder;
    const QString file = folder.filePath("config/preferences.json");
    {
        // The inner scope ends this store before the next one opens the file, so the reads below
        // see what reached the disk and not shared memory.
        PreferencesStore store(file);
        store.setValue("flag", true);
        // Text that looks like a flag has to come back as text, since readers such as
        // ModelPreferences treat the two differently.
        store.setValue("text", QStringLiteral("true"));
        store.setValue("number", 1);
        store.setValue("list", QJsonArray{QStringLiteral("/a")});
        // The length is given because the bytes contain a zero, where a plain C string would end:
        // seven characters of JSON, then 0x00 and 0xff, make 9. The last byte is not valid UTF-8,
        // so the data can't be stored as ordinary JSON text.
        store.setData("data", QByteArray("{\"x\":1}\x00\xff", 9));
    }
    const PreferencesStore store(file);
    EXPECT_EQ(store.value("flag"), QJsonValue(true));
    EXPECT_EQ(store.value("text"), QJsonValue(QStringLiteral("true")));
    EXPECT_EQ(store.value("number"), QJsonValue(1));
    EXPECT_EQ(store.value("list"), QJsonValue(QJsonArray{QStringLiteral("/a")}));
    EXPECT_EQ(store.data("data"), QByteArray("{\"x\":1}\x00\xff", 9));
    EXPECT_EQ(store.data("text"), std::nullopt) << "a string is not data";
    EXPECT_EQ(store.value("missing"), std::nullopt);
}

TEST(PreferencesStore, ADamagedFileStartsEmptyAndIsReplacedByTheNextWrite) {
    testing::TemporaryFolder folder;
    const QString file = folder.write("preferences.json", "{not json");
    PreferencesStore store(file);
    EXPECT_EQ(store.value("flag"), std::nullopt);
    store.setValue("flag", false);
    // A new instance reads the path again, which proves the write replaced the damaged content on
    // disk.
    EXPECT_EQ(PreferencesStore(file).value("flag"), QJsonValue(false));
}

TEST(PreferencesStore, ADamagedFileIsKeptBesideTheNewOneUnderAFreeName) {
    testing::TemporaryFolder folder;
    // Cut off inside a string, as an interrupted write would leave it, so it doesn't parse.
    const QByteArray truncated = R"({"stats.local":{"data":"eyJ0YXNrc1NlbnQiOjQy)";
    const QString file = folder.write("config/preferences.json", truncated);
    {
        PreferencesStore store(file);
        EXPECT_EQ(store.damagedFile(), folder.filePath("config/preferences.damaged.json"));
        EXPECT_FALSE(store.cannotWrite());
        EXPECT_FALSE(QFile::exists(file)) << "nothing is written until something changes";
        store.setValue("flag", true);
    }
    EXPECT_EQ(folder.read("config/preferences.damaged.json"), truncated);
    EXPECT_EQ(PreferencesStore(file).value("flag"), QJsonValue(true));
    // The report belongs to the instance that found the damage. Once a readable file is in place,
    // a later start reports nothing although the copy still lies beside it.
    EXPECT_EQ(PreferencesStore(file).damagedFile(), std::nullopt);

    // Valid JSON that is not an object counts as damaged too. The first name is taken by the
    // earlier copy, so this one gets the suffix -2.
    folder.write("config/preferences.json", "[1,2]");
    const PreferencesStore again(file);
    EXPECT_EQ(again.damagedFile(), folder.filePath("config/preferences.damaged-2.json"));
    EXPECT_EQ(folder.read("config/preferences.damaged.json"), truncated) << "an earlier copy stays";
    EXPECT_EQ(folder.read("config/preferences.damaged-2.json"), "[1,2]");
}

TEST(PreferencesStore, ADamagedFileThatCannotBeMovedAsideIsNeverOverwritten) {
    testing::TemporaryFolder folder;
    const QString file = folder.write("config/preferences.json", "{not json");
    // Takes up each name the store may use for a copy. The first has no number and the following
    // ones count from 2.
    for (int number = 1; number <= PreferencesStore::damagedCopyLimit; ++number) {
        folder.write(number == 1 ? QStringLiteral("config/preferences.damaged.json")
                                 : QStringLiteral("config/preferences.damaged-%1.json").arg(number),
                     "older");
    }
    PreferencesStore store(file);
    // With no free name the file stays where it is, so the path reported is the original one.
    // Writing is then blocked, because it would destroy the only copy of that content.
    EXPECT_EQ(store.damagedFile(), file);
    EXPECT_TRUE(store.cannotWrite());
    store.setValue("flag", true);
    EXPECT_EQ(store.value("flag"), QJsonValue(true)) << "kept in memory";
    EXPECT_EQ(folder.read("config/preferences.json"), "{not json");
}

TEST(PreferencesStore, AFolderThatRefusesTheFileIsKnownAtStartAndAFailedWriteIsToldOnce) {
    testing::TemporaryFolder folder;
    // A regular file under the folder's name means nothing can be created below it, whatever
    // permissions the tests run with.
    folder.write("blocked", "a file where the folder belongs");
    int told = 0;
    PreferencesStore blocked(folder.filePath("blocked/preferences.json"));
    blocked.setWriteFailureHandler([&told] { ++told; });
    EXPECT_TRUE(blocked.cannotWrite());
    blocked.setValue("flag", true);
    EXPECT_EQ(told, 0) << "already known at start";
    EXPECT_EQ(blocked.value("flag"), QJsonValue(true));

    PreferencesStore store(folder.filePath("config/preferences.json"));
    store.setWriteFailureHandler([&told] { ++told; });
    EXPECT_FALSE(store.cannotWrite());
    // The store began with a usable path, and the folder is now swapped for a file to make later
    // writes fail.
    ASSERT_TRUE(QDir(folder.filePath("config")).removeRecursively());
    folder.write("config", "a file where the folder belongs");
    store.setValue("flag", true);
    // The second failure is silent: the handler runs once for two failed writes, yet the value in
    // memory still follows the latest call.
    store.setValue("flag", false);
    EXPECT_TRUE(store.cannotWrite());
    EXPECT_EQ(told, 1);
    EXPECT_EQ(store.value("flag"), QJsonValue(false));
}

TEST(ModelPreferences, ReadsEachKeyByItsRule) {
    struct Row {
        const char* name;
        QJsonObject stored;
        ModelPreferences expected;
    };
    // The expected values are the saved folders, the onboarding flag and the two remaining flags,
    // whose default is true. Those two accept real JSON booleans only, so the text "NO" and the
    // number 0 leave them true. Onboarding is read more loosely: in " +0yes" the space, sign and
    // zero are passed over and the y means yes. One entry that is not a string empties the whole
    // folder list, since a partial list would hide the damage.
    const QList<Row> rows{
        {"nothing stored", {}, {{}, false, true, true}},
        {"flags stored",
         {{"onboarding.complete", true},
          {"connector.automaticUpdates", false},
          {"quib.runWithoutAsking", false}},
         {{}, true, false, false}},
        {"strings are not flags",
         {{"connector.automaticUpdates", "false"}, {"quib.runWithoutAsking", "NO"}},
         {{}, false, true, true}},
        {"numbers are not flags",
         {{"connector.automaticUpdates", 0}, {"quib.runWithoutAsking", 0}},
         {{}, false, true, true}},
        {"onboarding read as the defaults read a flag: yes",
         {{"onboarding.complete", " +0yes"}},
         {{}, true, true, true}},
        {"onboarding: one", {{"onboarding.complete", 1}}, {{}, true, true, true}},
        {"onboarding: text 0", {{"onboarding.complete", "0"}}, {{}, false, true, true}},
        {"onboarding: no", {{"onboarding.complete", "no"}}, {{}, false, true, true}},
        {"onboarding: a list", {{"onboarding.complete", QJsonArray{true}}}, {{}, false, true, true}},
        {"folders", {{"projects.saved", QJsonArray{"/a", "/b"}}}, {{"/a", "/b"}, false, true, true}},
        {"folders with a non-string", {{"projects.saved", QJsonArray{"/a", 3}}}, {{}, false, true, true}},
        {"folders as a string", {{"projects.saved", "/a"}}, {{}, false, true, true}},
    };
    for (const Row& row : rows) {
        // A new store for each row keeps keys of earlier rows from leaking into the next.
        PreferencesStore store;
        for (auto it = row.stored.begin(); it != row.stored.end(); ++it) {
            store.setValue(it.key(), it.value());
        }
        EXPECT_EQ(ModelPreferences::read(store), row.expected) << row.name;
    }
}

} // namespace
} // namespace tolm
