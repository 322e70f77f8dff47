#include "TolmCore/Error.h"
#include "TolmMac/Awake/QSettingsStore.h"
#include "TolmMac/Awake/SystemdHelperRegistry.h"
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

TEST(SystemdHelperRegistry, ReadsTheUnitState) {
    using Status = HelperRegistry::Status;
    const QList<std::pair<QString, Status>> rows{
        {"enabled", Status::enabled},        {"enabled-runtime\n", Status::enabled},
        {"disabled", Status::notRegistered}, {"masked", Status::notRegistered},
        {"not-found", Status::notFound},     {"", Status::notFound}};
    for (const auto& [text, expected] : rows) {
        EXPECT_EQ(SystemdHelperRegistry::statusFromIsEnabled(text), static_cast<int>(expected))
            << text.toStdString();
    }
}

TEST(SystemdHelperRegistry, MissingToolsReadAsMissingAndRefuseToRegister) {
    tolm::testing::TemporaryFolder folder;
    SystemdHelperRegistry::Options options;
    options.systemctl = folder.filePath("no-systemctl");
    options.pkexec = folder.filePath("no-pkexec");
    options.installMarker = folder.write("TolmMac.settings.json", "{}");
    SystemdHelperRegistry registry(options);
    EXPECT_TRUE(registry.runsFromInstalledCopy());
    EXPECT_EQ(registry.status(), static_cast<int>(HelperRegistry::Status::notFound));
    EXPECT_THROW(registry.registerService(), Error);
}

} // namespace
