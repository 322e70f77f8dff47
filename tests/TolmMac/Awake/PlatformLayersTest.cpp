/*
 * Checks that JSON bytes written through one settings store come back unchanged from a second
 * store on the same file, after the first has been destroyed.
 */
#include "TolmMac/Awake/QSettingsStore.h"
#include "testsupport/TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace tolm;

namespace {

TEST(QSettingsStore, KeepsDataAcrossInstances) {
    tolm::testing::TemporaryFolder folder;
    const QString file = folder.filePath("defaults.ini");
    const QByteArray json = R"({"mode":"timed","until":1.5})";
    {
        QSettingsStore store(file);
        EXPECT_EQ(store.data("awake.settings"), std::nullopt);
        store.setData("awake.settings", json);
    }
    EXPECT_EQ(QSettingsStore(file).data("awake.settings"), json);
}

} // namespace
