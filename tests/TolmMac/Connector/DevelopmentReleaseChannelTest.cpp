/*
 * Checks which connector release a copy of the app believes, by signing a release with a throwaway
 * key and offering it to channels built from different settings. Settings become an
 * AppEnvironment, the environment picks a channel, and the verifier judges the signed envelope
 * against that channel's release. A table runs this path once per row and expects either
 * acceptance or one exact error. One key is shared by the whole run, so what a row pins and what
 * signs the envelope can match. A last test relabels the envelope with the production key name and
 * expects production to refuse it still.
 */
#include "TolmCore/Base64.h"
#include "TolmCore/ConnectorManifestError.h"
#include "TolmCore/ConnectorManifestVerifier.h"
#include "TolmMac/Connector/ConnectorReleaseChannel.h"
#include "TolmMac/Support/AppEnvironment.h"
#include "devservice/ConnectorReleaseStandIn.h"
#include "devservice/HttpServer.h"
#include "devservice/ReleaseSigningKey.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using tolm::AppEnvironment;
using tolm::ConnectorManifestError;
using tolm::ConnectorRelease;
using tolm::ConnectorReleaseChannel;
using tolm::devservice::ReleaseSigningKey;
namespace Verifier = tolm::ConnectorManifestVerifier;

// Used both as the address the release is published for and as the API setting in the rows. The
// two must agree, since a signed release that names another service is refused.
const QString standInOrigin = QStringLiteral("http://127.0.0.1:8787");

// The key is made on the first call and kept for the process. A fresh key per call would make the
// pinned key differ from the signing one, and the accepting row would fail on its signature.
const ReleaseSigningKey& standInKey() {
    static const ReleaseSigningKey key = ReleaseSigningKey::generate();
    return key;
}

// Lays the given settings over a full set of build origins. A setting with the same name replaces
// the base value.
AppEnvironment environmentFor(const QVariantMap& settings) {
    QVariantMap information{
        {"TolmProductionAPIOrigin", "https://api.example.com"},
        {"TolmProductionSupabaseOrigin", "https://auth.example.com"},
        {"TolmDevelopmentAPIOrigin", "https://api.dev.example.com"},
        {"TolmDevelopmentSupabaseOrigin", "https://auth.dev.example.com"},
        {"TolmWebsiteOrigin", "https://www.example.com"},
    };
    information.insert(settings);
    // The result of read is dereferenced unchecked, so the map must hold acceptable origins.
    // Callers here add other settings and leave the five origins alone.
    return AppEnvironment::current(information, *tolm::BuildSettings::read(information));
}

// The release the stand-in at `standInOrigin` serves.
QByteArray standInEnvelope() {
    // The server lives only for this call. The envelope is handed back as bytes, so verification
    // later needs no running server.
    tolm::devservice::HttpServer server;
    tolm::devservice::ConnectorReleaseStandIn release(server);
    release.publish(standInKey(), standInOrigin);
    return release.envelope();
}

struct ChannelCase {
    const char* name;
    QVariantMap settings;
    // Nothing when the stand-in's release is accepted.
    std::optional<ConnectorManifestError> refusal;
    // Whether the chosen release must equal the built-in production one. It is also true for a
    // development copy that pins no key, because that copy falls back to production.
    bool production;
};

class DevelopmentReleaseChannel : public ::testing::TestWithParam<ChannelCase> {};

// A row with a refusal must end in the catch block with that exact error, and a row without one
// must get through the whole try block.
TEST_P(DevelopmentReleaseChannel, TrustsTheStandInsKeyOnlyInADevelopmentCopyThatPinsIt) {
    const ChannelCase& row = GetParam();
    const ConnectorReleaseChannel channel =
        ConnectorReleaseChannel::forEnvironment(environmentFor(row.settings));
    EXPECT_EQ(channel.release() == ConnectorRelease::production(), row.production);
    try {
        const tolm::ConnectorSetupPayload payload = Verifier::verify(standInEnvelope(), channel.release());
        EXPECT_FALSE(row.refusal) << "accepted a release it must refuse";
        EXPECT_EQ(payload.backend, standInOrigin);
        EXPECT_EQ(channel.manifestURL().toString(), standInOrigin + "/connect/setup.json");
        EXPECT_EQ(channel.downloadAddress(payload.bootstrap.url)->toString(),
                  standInOrigin + "/connect/tolm-setup.sh");
    } catch (const ConnectorManifestError& error) {
        // Stops here when the row expected acceptance, because the next line dereferences the
        // refusal.
        ASSERT_TRUE(row.refusal) << error.message().toStdString();
        EXPECT_EQ(error, *row.refusal) << error.message().toStdString();
    }
}

// A well-formed key that did not sign the envelope, so its row gets as far as the signature check.
const QString otherKey = ReleaseSigningKey::generate().publicKeySPKIBase64();

// Each refusing row fails at a different point. A key that is not Base64 still selects a pinned
// release and is refused with pinnedKeyMismatch, with no fallback to production. The row for port
// 9999 pins the right key, so the signature holds, but the payload names port 8787 and is refused
// as an unexpected service.
INSTANTIATE_TEST_SUITE_P(
    Rows, DevelopmentReleaseChannel,
    ::testing::Values(
        ChannelCase{"developmentPinningTheKey",
                    {{"TolmAPIURL", standInOrigin},
                     {"TolmDevelopmentConnectorReleaseKey", standInKey().publicKeySPKIBase64()}},
                    std::nullopt,
                    false},
        ChannelCase{"productionNeverReadsTheKey",
                    {{"TolmEnvironment", "production"},
                     {"TolmAPIURL", standInOrigin},
                     {"TolmDevelopmentConnectorReleaseKey", standInKey().publicKeySPKIBase64()}},
                    ConnectorManifestError::invalidEnvelope(),
                    true},
        ChannelCase{"developmentWithoutAKey",
                    {{"TolmAPIURL", standInOrigin}},
                    ConnectorManifestError::invalidEnvelope(),
                    true},
        ChannelCase{"developmentPinningAnotherKey",
                    {{"TolmAPIURL", standInOrigin}, {"TolmDevelopmentConnectorReleaseKey", otherKey}},
                    ConnectorManifestError::invalidSignature(),
                    false},
        ChannelCase{"developmentKeyThatIsNotBase64",
                    {{"TolmAPIURL", standInOrigin}, {"TolmDevelopmentConnectorReleaseKey", "not a key"}},
                    ConnectorManifestError::pinnedKeyMismatch(),
                    false},
        ChannelCase{"developmentForAnotherService",
                    {{"TolmAPIURL", "http://127.0.0.1:9999"},
                     {"TolmDevelopmentConnectorReleaseKey", standInKey().publicKeySPKIBase64()}},
                    ConnectorManifestError::invalidPayload(QStringLiteral("it names an unexpected service")),
                    false}),
    [](const ::testing::TestParamInfo<ChannelCase>& info) { return std::string(info.param.name); });

TEST(DevelopmentReleaseKey, ProductionRefusesItsSignatureUnderTheProductionKeyNameToo) {
    QJsonObject envelope = QJsonDocument::fromJson(standInEnvelope()).object();
    // Replaces the key name already in the envelope and leaves the signature as it was, so the
    // name can no longer be what gives the release away.
    envelope.insert("keyId", ConnectorRelease::productionKeyId);
    const QByteArray renamed = QJsonDocument(envelope).toJson(QJsonDocument::Compact);
    for (const ConnectorReleaseChannel& channel :
         {ConnectorReleaseChannel::production(),
          ConnectorReleaseChannel::forEnvironment(environmentFor(
              {{"TolmEnvironment", "production"},
               {"TolmDevelopmentConnectorReleaseKey", standInKey().publicKeySPKIBase64()}}))}) {
        // Any manifest error will do here, unlike in the table, where the exact one is compared.
        EXPECT_THROW(Verifier::verify(renamed, channel.release()), ConnectorManifestError);
    }
}

} // namespace
