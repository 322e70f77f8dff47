#include "TolmMac/App/ModelPreferences.h"
#include "TolmMac/App/PreferencesStore.h"
#include "testsupport/TemporaryFolder.h"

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
        PreferencesStore store(file);
        store.setValue("flag", true);
        store.setValue("text", QStringLiteral("true"));
        store.setValue("number", 1);
        store.setValue("list", QJsonArray{QStringLiteral("/a")});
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
    EXPECT_EQ(PreferencesStore(file).value("flag"), QJsonValue(false));
}

TEST(ModelPreferences, ReadsEachKeyByItsRule) {
    struct Row {
        const char* name;
        QJsonObject stored;
        ModelPreferences expected;
    };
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
        PreferencesStore store;
        for (auto it = row.stored.begin(); it != row.stored.end(); ++it) {
            store.setValue(it.key(), it.value());
        }
        EXPECT_EQ(ModelPreferences::read(store), row.expected) << row.name;
    }
}

} // namespace
} // namespace tolm
