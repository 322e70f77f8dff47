#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// The settings file the build installs beside the application holds every setting the application reads
// from it, the support address among them.
TEST(SettingsFile, HoldsTheOriginsTheEnvironmentAndTheSupportAddress) {
    QFile file(QStringLiteral(TOLM_TEST_BINARY_DIR "/src/TolmMac/TolmMac.settings.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject settings = QJsonDocument::fromJson(file.readAll()).object();
    for (const char* key : {"TolmEnvironment", "TolmProductionAPIOrigin", "TolmProductionSupabaseOrigin",
                            "TolmDevelopmentAPIOrigin", "TolmDevelopmentSupabaseOrigin", "TolmWebsiteOrigin",
                            "TolmSupportEmail"}) {
        EXPECT_FALSE(settings.value(QLatin1String(key)).toString().isEmpty()) << key;
    }
    EXPECT_TRUE(settings.value(QStringLiteral("TolmSupportEmail")).toString().contains(u'@'));
}

} // namespace
