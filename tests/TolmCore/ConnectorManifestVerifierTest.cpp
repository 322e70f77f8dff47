/*
 * Builds a connector release file in memory, signs it with a test key, damages it in one or two
 * places and checks which error the verifier reports first, or what payload it returns. A Scenario
 * carries the data from payload to signed bytes to envelope, and the verifier then judges
 * envelope, key, signature and payload in that order. Rows with two faults pin that order, because
 * the earlier step has to win. The remaining tests call the verifier's helpers for addresses,
 * digests and macOS versions directly, with tables of edge cases.
 */
#include "TolmCore/ConnectorManifestVerifier.h"

#include "TolmCore/Base64.h"
#include "TolmCore/FileDigest.h"
#include "testsupport/SigningKeyPair.h"

#include <QBuffer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>
#include <limits>

using tolm::ConnectorManifestError;
using tolm::ConnectorRelease;
using tolm::ConnectorSetupPayload;
using tolm::SemanticVersion;
using tolm::testing::testKeys;
namespace Verifier = tolm::ConnectorManifestVerifier;

namespace tolm {
// Lives in the namespace of the error type so that GoogleTest finds it by argument-dependent
// lookup and prints the sentence when a comparison fails.
void PrintTo(const ConnectorManifestError& error, std::ostream* out) {
    *out << error.message().toStdString();
}
} // namespace tolm

namespace {

// Both origins are written without a closing slash, because paths are appended with their own and
// the backend is compared as exact text.
const QString releaseOrigin = QStringLiteral("https://releases.test");
const QString serviceOrigin = QStringLiteral("https://service.test");
const QString goodDigest = QString(64, u'a');

// The baseline that passes every check; each test changes a copy. The two digests use different
// letters, so a mix-up of archive and bootstrap would show in the comparison of the returned
// payload.
QJsonObject validPayload() {
    return QJsonObject{
        {"purpose", "tolm-connector-setup"},
        {"schemaVersion", 1},
        {"sequence", 42},
        {"publishedAt", "2026-01-02T03:04:05Z"},
        {"version", "1.4.2"},
        {"platform", "darwin"},
        {"architecture", "arm64"},
        {"minimumMacOS", "14.0"},
        {"backend", serviceOrigin},
        {"archive", QJsonObject{{"url", releaseOrigin + "/connect/connector-1.4.2.tar.gz"},
                                {"bytes", 123456},
                                {"sha256", QString(64, u'b')}}},
        {"bootstrap", QJsonObject{{"url", releaseOrigin + "/connect/setup.sh"}, {"sha256", goodDigest}}},
    };
}

// One release file, built and signed in the test; each step can be tampered with before it is laid out.
struct Scenario {
    // Trusts the test key, so that scenarios can be signed here. Rows may break this trust without
    // touching the file.
    ConnectorRelease release =
        ConnectorRelease::forPublicKey(testKeys().publicKey, releaseOrigin, serviceOrigin);
    QJsonObject payload = validPayload();
    // When set, these bytes are signed and packed in place of the JSON of payload, which allows
    // content that QJsonObject cannot express.
    std::optional<QByteArray> payloadBytes;
    // When set, it takes the place of the computed signature, before Base64 encoding.
    std::optional<QByteArray> signature;
    // Damages the payload after signing, so the signature no longer fits. Changes made to payload
    // itself are signed along with the rest and stay validly signed.
    bool tamperSignedBytes = false;
    // Applied to the finished envelope, after encoding, so a row can plant text that is not valid
    // Base64. Removals come after changes and win over them.
    QJsonObject envelopeChanges;
    QStringList envelopeRemovals;
    // When set, it is the whole file, and every other setting that shapes the envelope is ignored.
    std::optional<QByteArray> fileBytes;

    QByteArray signedBytes() const {
        return payloadBytes.value_or(QJsonDocument(payload).toJson(QJsonDocument::Compact));
    }

    // The order matters: sign, then damage the bytes, then encode, then edit the members. Nothing
    // is cached, so a row may call this on its own scenario and build fileBytes from the result.
    QByteArray envelope() const {
        if (fileBytes) {
            return *fileBytes;
        }
        QByteArray bytes = signedBytes();
        const QByteArray signatureBytes = signature.value_or(testKeys().sign(bytes));
        if (tamperSignedBytes) {
            // Flips the lowest bit of the middle byte. The length stays the same and the encoding
            // is still valid Base64, so the fault can only surface at the signature.
            bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x01);
        }
        // The key name is the production one although the test key signs, because the name is
        // checked as text, apart from the key itself.
        QJsonObject envelope{{"schemaVersion", 1},
                             {"keyId", ConnectorRelease::productionKeyId},
                             {"payload", tolm::Base64::encode(bytes)},
                             {"signature", tolm::Base64::encode(signatureBytes)}};
        for (auto it = envelopeChanges.begin(); it != envelopeChanges.end(); ++it) {
            envelope.insert(it.key(), it.value());
        }
        for (const QString& key : envelopeRemovals) {
            envelope.remove(key);
        }
        return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
    }
};

// Turns the outcome into a comparable value: nothing for success, else the error. An exception of
// another type is not caught here and fails the test.
std::optional<ConnectorManifestError> verificationError(const Scenario& scenario) {
    try {
        Verifier::verify(scenario.envelope(), scenario.release);
    } catch (const ConnectorManifestError& error) {
        return error;
    }
    return std::nullopt;
}

// Changes only the fingerprint and leaves the key text alone. Since the file is untouched, this
// fault can be combined with any other to show which is judged first.
void breakKey(Scenario& s) {
    s.release.publicKeyFingerprint = QString(64, u'0');
}

// toObject gives a copy, so the edited object has to be inserted back or the payload would stay as
// it was. It can add or replace a member but not remove one.
void setArchive(Scenario& s, const char* key, const QJsonValue& value) {
    QJsonObject archive = s.payload.value("archive").toObject();
    archive.insert(key, value);
    s.payload.insert("archive", archive);
}

void setBootstrap(Scenario& s, const char* key, const QJsonValue& value) {
    QJsonObject bootstrap = s.payload.value("bootstrap").toObject();
    bootstrap.insert(key, value);
    s.payload.insert("bootstrap", bootstrap);
}

// Shorthand for the error of a payload whose signature held but whose contents were refused. The
// text is part of the comparison, so each row names the exact check it expects to fail.
ConnectorManifestError reason(const char* text) {
    return ConnectorManifestError::invalidPayload(QString::fromUtf8(text));
}

// The tamper step is a plain function pointer, so row lambdas cannot capture and must work on the
// scenario they are given. An empty expected value means that verification must succeed.
struct TamperCase {
    const char* name;
    void (*tamper)(Scenario&);
    std::optional<ConnectorManifestError> expected;
    friend void PrintTo(const TamperCase& row, std::ostream* out) { *out << row.name; }
};

class ReleaseTamper : public ::testing::TestWithParam<TamperCase> {};

TEST_P(ReleaseTamper, GivesTheErrorOfTheFirstFailingStep) {
    const auto& row = GetParam();
    Scenario scenario;
    row.tamper(scenario);
    EXPECT_EQ(verificationError(scenario), row.expected);
}

const auto envelopeError = ConnectorManifestError::invalidEnvelope();
const auto keyError = ConnectorManifestError::pinnedKeyMismatch();
const auto signatureError = ConnectorManifestError::invalidSignature();
// One sentence serves every decoding fault, whether the payload is not JSON, lacks a member or has
// one of the wrong type.
const auto unreadable = reason("its fields could not be read");

// The rows follow the verifier's steps, as numbered below. A row with a single fault shows that a
// step rejects it; a row with two faults, such as a broken key and an extra member, shows which
// step comes first. When a check is added or moved, the two-fault rows next to it are the ones to
// revisit.
INSTANTIATE_TEST_SUITE_P(
    Table, ReleaseTamper,
    ::testing::Values(
        TamperCase{"untouched", [](Scenario&) {}, std::nullopt},
        // 1-2: size and JSON
        TamperCase{"overTheSizeLimit", [](Scenario& s) { s.fileBytes = s.envelope() + QByteArray(65536, ' '); },
                   envelopeError},
        TamperCase{"notJson", [](Scenario& s) { s.fileBytes = "schemaVersion=1"; }, envelopeError},
        TamperCase{"jsonArray", [](Scenario& s) { s.fileBytes = "[" + s.envelope() + "]"; }, envelopeError},
        TamperCase{"invalidUtf8", [](Scenario& s) { s.fileBytes = s.envelope().replace("tolm-", "tolm\xFF"); },
                   envelopeError},
        // 3: exactly four members
        TamperCase{"fifthMember", [](Scenario& s) { s.envelopeChanges.insert("note", "hi"); }, envelopeError},
        TamperCase{"noSignature", [](Scenario& s) { s.envelopeRemovals << "signature"; }, envelopeError},
        // 4: schema version
        TamperCase{"schemaVersionAsDecimal", [](Scenario& s) { s.envelopeChanges.insert("schemaVersion", 1.0); },
                   std::nullopt},
        TamperCase{"schemaVersionTwo", [](Scenario& s) { s.envelopeChanges.insert("schemaVersion", 2); },
                   envelopeError},
        TamperCase{"schemaVersionAsText", [](Scenario& s) { s.envelopeChanges.insert("schemaVersion", "1"); },
                   envelopeError},
        TamperCase{"schemaVersionTrue", [](Scenario& s) { s.envelopeChanges.insert("schemaVersion", true); },
                   envelopeError},
        // 5: key name
        TamperCase{"otherKeyId",
                   [](Scenario& s) { s.envelopeChanges.insert("keyId", "tolm-connector-release-2025"); },
                   envelopeError},
        TamperCase{"keyIdNotText", [](Scenario& s) { s.envelopeChanges.insert("keyId", 2026); }, envelopeError},
        // 6-7: Base64
        TamperCase{"payloadWithLineBreak",
                   [](Scenario& s) {
                       const QString text = tolm::Base64::encode(s.signedBytes());
                       // The break falls after 8 characters, on a boundary of four, so a decoder
                       // that skips whitespace would recover the exact signed bytes and accept the
                       // file. The row passes only with strict decoding.
                       s.envelopeChanges.insert("payload", text.left(8) + "\n" + text.mid(8));
                   },
                   envelopeError},
        TamperCase{"payloadNotText", [](Scenario& s) { s.envelopeChanges.insert("payload", QJsonObject()); },
                   envelopeError},
        TamperCase{"signatureUrlAlphabet",
                   [](Scenario& s) {
                       s.signature = QByteArray(64, '\xFB');
                       // Overwrites the encoded signature with text of 88 characters, the length
                       // that 64 bytes take in Base64, so the length alone gives no reason to
                       // refuse it. The dash belongs to the URL alphabet, not the standard one.
                       s.envelopeChanges.insert("signature", QString(86, u'-') + "==");
                   },
                   envelopeError},
        // The envelope is judged before the key.
        TamperCase{"malformedEnvelopeWithBrokenKey",
                   [](Scenario& s) {
                       breakKey(s);
                       s.envelopeChanges.insert("extra", 1);
                   },
                   envelopeError},
        TamperCase{"badSignatureTextWithBrokenKey",
                   [](Scenario& s) {
                       // The signature text is decoded as part of the envelope. Bad Base64 is
                       // therefore reported ahead of the key, although the signature is checked
                       // only after the key.
                       breakKey(s);
                       s.envelopeChanges.insert("signature", "not base64!");
                   },
                   envelopeError},
        // 8: the built-in key
        TamperCase{"fingerprintMismatch", breakKey, keyError},
        TamperCase{"fingerprintInCapitals",
                   [](Scenario& s) { s.release.publicKeyFingerprint = s.release.publicKeyFingerprint.toUpper(); },
                   keyError},
        TamperCase{"keyNotBase64", [](Scenario& s) { s.release.publicKeySPKIBase64 = "@@@@"; }, keyError},
        TamperCase{"keyWithoutPrefix",
                   [](Scenario& s) {
                       const QByteArray raw = testKeys().publicKey;
                       s.release.publicKeySPKIBase64 = tolm::Base64::encode(raw);
                       // The fingerprint is recomputed over the bare key, so that comparison
                       // passes and the missing prefix is what gets the key refused.
                       s.release.publicKeyFingerprint = tolm::FileDigest::hexString(tolm::FileDigest::sha256Of(raw));
                   },
                   keyError},
        TamperCase{"keyWithWrongPrefix",
                   [](Scenario& s) {
                       QByteArray spki = ConnectorRelease::subjectPublicKeyInfo(testKeys().publicKey);
                       // Alters one byte of the prefix and keeps the length. The fingerprint below
                       // is taken over the altered bytes, so it cannot be the cause of the
                       // refusal.
                       spki[8] = 0x71;
                       s.release.publicKeySPKIBase64 = tolm::Base64::encode(spki);
                       s.release.publicKeyFingerprint = tolm::FileDigest::hexString(tolm::FileDigest::sha256Of(spki));
                   },
                   keyError},
        TamperCase{"keyOfSmallOrder",
                   [](Scenario& s) {
                       // The whole release is replaced, so the origins are passed again.
                       // forPublicKey derives key text and fingerprint together, which leaves the
                       // key itself as the reason for the error.
                       s.release = ConnectorRelease::forPublicKey(QByteArray(32, '\0'), releaseOrigin, serviceOrigin);
                   },
                   keyError},
        TamperCase{"noKeyConfigured",
                   [](Scenario& s) {
                       s.release.publicKeySPKIBase64.clear();
                       s.release.publicKeyFingerprint.clear();
                   },
                   keyError},
        // The key is judged before the signature, and the signature before the payload.
        TamperCase{"badSignatureWithBrokenKey",
                   [](Scenario& s) {
                       breakKey(s);
                       s.tamperSignedBytes = true;
                   },
                   keyError},
        TamperCase{"unreadablePayloadWithBrokenKey",
                   [](Scenario& s) {
                       breakKey(s);
                       // Removed before signing, so the signature fits the incomplete payload.
                       // With a sound key this would fail at step 10; the broken key must be
                       // reported instead.
                       s.payload.remove("backend");
                   },
                   keyError},
        // 9: the signature
        TamperCase{"payloadChangedAfterSigning", [](Scenario& s) { s.tamperSignedBytes = true; }, signatureError},
        TamperCase{"signatureOfOtherBytes", [](Scenario& s) { s.signature = testKeys().sign("other"); },
                   signatureError},
        TamperCase{"signatureTooShort", [](Scenario& s) { s.signature = testKeys().sign(s.signedBytes()).left(63); },
                   signatureError},
        TamperCase{"signatureOneByteTooLong",
                   [](Scenario& s) { s.signature = testKeys().sign(s.signedBytes()) + '\0'; }, signatureError},
        TamperCase{"signatureByAnotherKey",
                   [](Scenario& s) {
                       // A second key pair signs the right bytes. The signature is well formed and
                       // correct for that key, so the refusal shows that the pinned key is the one
                       // used.
                       const tolm::testing::SigningKeyPair other;
                       s.signature = other.sign(s.signedBytes());
                   },
                   signatureError},
        TamperCase{"unsignedGarbagePayload",
                   [](Scenario& s) {
                       // These bytes could not be parsed either, but the signature error shows
                       // that a payload is not interpreted before its signature holds.
                       s.payloadBytes = "not json";
                       s.signature = QByteArray(64, '\0');
                   },
                   signatureError},
        TamperCase{"badSignatureOverWrongPayload",
                   [](Scenario& s) {
                       // The foreign backend would be refused at step 11. Damaging the bytes as
                       // well must give the signature error, with no word about the contents.
                       s.payload.insert("backend", "https://elsewhere.test");
                       s.tamperSignedBytes = true;
                   },
                   signatureError},
        // 10: reading the signed payload
        TamperCase{"signedPayloadWithoutBackend", [](Scenario& s) { s.payload.remove("backend"); }, unreadable},
        TamperCase{"signedPayloadNotJson", [](Scenario& s) { s.payloadBytes = "purpose: setup"; }, unreadable},
        TamperCase{"signedPayloadArray", [](Scenario& s) { s.payloadBytes = "[]"; }, unreadable},
        TamperCase{"signedPayloadInvalidUtf8",
                   [](Scenario& s) {
                       // Ends the version in a lead byte without its continuation byte, which is
                       // invalid UTF-8. Every occurrence of the version is replaced, also the one
                       // in the archive address. The bytes are signed in this state, so the
                       // signature step passes.
                       s.payloadBytes = QJsonDocument(s.payload).toJson(QJsonDocument::Compact).replace("1.4.2", "1.4\xC3");
                   },
                   unreadable},
        TamperCase{"fractionalSequence", [](Scenario& s) { s.payload.insert("sequence", 1.5); }, unreadable},
        TamperCase{"versionAsNumber", [](Scenario& s) { s.payload.insert("version", 1); }, unreadable},
        TamperCase{"nullRequiredMember", [](Scenario& s) { s.payload.insert("platform", QJsonValue::Null); },
                   unreadable},
        TamperCase{"archiveWithoutBytes",
                   [](Scenario& s) {
                       // Done by hand because setArchive can only insert.
                       QJsonObject archive = s.payload.value("archive").toObject();
                       archive.remove("bytes");
                       s.payload.insert("archive", archive);
                   },
                   unreadable},
        TamperCase{"archiveBytesAsText", [](Scenario& s) { setArchive(s, "bytes", "12"); }, unreadable},
        TamperCase{"bootstrapNotObject", [](Scenario& s) { s.payload.insert("bootstrap", "setup.sh"); }, unreadable},
        TamperCase{"optionalMembersNull",
                   [](Scenario& s) {
                       // A null in an optional member counts as absent and an unknown member is
                       // ignored. The same null in platform, a required member, is refused a few
                       // rows up.
                       s.payload.insert("sequence", QJsonValue::Null);
                       s.payload.insert("publishedAt", QJsonValue::Null);
                       s.payload.insert("unknown", QJsonObject());
                   },
                   std::nullopt},
        // 11: the payload checks, in their order
        TamperCase{"otherPurpose", [](Scenario& s) { s.payload.insert("purpose", "tolm-app-update"); },
                   reason("it is not a connector setup release")},
        TamperCase{"payloadSchemaTwo",
                   [](Scenario& s) {
                       // The schema version shares its sentence with the purpose. The foreign
                       // backend is a second fault that has to stay unreported, since it is
                       // checked later.
                       s.payload.insert("schemaVersion", 2);
                       s.payload.insert("backend", "https://elsewhere.test");
                   },
                   reason("it is not a connector setup release")},
        TamperCase{"backendWithTrailingSlash", [](Scenario& s) { s.payload.insert("backend", serviceOrigin + "/"); },
                   reason("it names an unexpected service")},
        TamperCase{"intelArchitecture",
                   [](Scenario& s) {
                       // The version text is invalid too, so this row places the platform check
                       // ahead of the version check.
                       s.payload.insert("architecture", "x86_64");
                       s.payload.insert("version", "one");
                   },
                   reason("it is not built for Apple silicon Macs")},
        TamperCase{"otherPlatform", [](Scenario& s) { s.payload.insert("platform", "linux"); },
                   reason("it is not built for Apple silicon Macs")},
        TamperCase{"versionUnreadable",
                   [](Scenario& s) {
                       // The leading v makes the version unreadable. The foreign address added
                       // below must not be reported first.
                       s.payload.insert("version", "v1.4.2");
                       setBootstrap(s, "url", "https://elsewhere.test/connect/setup.sh");
                   },
                   reason("its version is invalid")},
        TamperCase{"bootstrapElsewhere",
                   [](Scenario& s) {
                       // An archive size of 0 would give the checksum sentence, so the second
                       // fault shows that addresses are judged before digests and sizes.
                       setBootstrap(s, "url", "https://elsewhere.test/connect/setup.sh");
                       setArchive(s, "bytes", 0);
                   },
                   reason("it points outside releases.test")},
        TamperCase{"archiveOverHttp", [](Scenario& s) { setArchive(s, "url", "http://releases.test/connect/a.tgz"); },
                   reason("it points outside releases.test")},
        TamperCase{"archiveDigestInCapitals", [](Scenario& s) { setArchive(s, "sha256", QString(64, u'B')); },
                   reason("its checksums are invalid")},
        TamperCase{"bootstrapDigestShort", [](Scenario& s) { setBootstrap(s, "sha256", QString(63, u'a')); },
                   reason("its checksums are invalid")},
        TamperCase{"archiveSizeZero", [](Scenario& s) { setArchive(s, "bytes", 0); },
                   reason("its checksums are invalid")},
        TamperCase{"archiveSizeNegative", [](Scenario& s) { setArchive(s, "bytes", -5); },
                   reason("its checksums are invalid")},
        TamperCase{"minimumNotExaminedByVerification",
                   [](Scenario& s) { s.payload.insert("minimumMacOS", "not a version"); }, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks that each value lands in its own field, which the table above cannot show, as it looks
// only at success or error.
TEST(ReleaseVerification, GivesTheSignedPayload) {
    const Scenario scenario;
    const ConnectorSetupPayload payload = Verifier::verify(scenario.envelope(), scenario.release);
    EXPECT_EQ(payload.purpose, "tolm-connector-setup");
    EXPECT_EQ(payload.schemaVersion, 1);
    EXPECT_EQ(payload.sequence, 42);
    EXPECT_EQ(payload.publishedAt, "2026-01-02T03:04:05Z");
    EXPECT_EQ(payload.version, "1.4.2");
    EXPECT_EQ(payload.minimumMacOS, "14.0");
    EXPECT_EQ(payload.backend, serviceOrigin);
    EXPECT_EQ(payload.archive,
              (ConnectorSetupPayload::Archive{releaseOrigin + "/connect/connector-1.4.2.tar.gz", 123456,
                                              QString(64, u'b')}));
    EXPECT_EQ(payload.bootstrap,
              (ConnectorSetupPayload::Bootstrap{releaseOrigin + "/connect/setup.sh", goodDigest}));
}

TEST(ReleaseVerification, ReadsIntegerMembersOverTheWhole64BitRange) {
    // 9223372036854775807 has no exact double: it would round up to 2^63. Getting it back
    // unchanged shows that integers are not passed through floating point on the way.
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    Scenario scenario;
    scenario.payload.insert("sequence", largest);
    setArchive(scenario, "bytes", largest);
    const ConnectorSetupPayload payload = Verifier::verify(scenario.envelope(), scenario.release);
    EXPECT_EQ(payload.sequence, largest);
    EXPECT_EQ(payload.archive.bytes, largest);

    // The value is a readable integer but not 1, so the error has to come from the payload check,
    // not from reading the fields.
    scenario.payload.insert("schemaVersion", largest);
    EXPECT_EQ(verificationError(scenario), reason("it is not a connector setup release"));

    // 2^63 and beyond no longer fit.
    Scenario beyond;
    const QByteArray text = QJsonDocument(beyond.payload).toJson(QJsonDocument::Compact);
    // QJsonObject has no integer type for 2^63, so the number is edited into the text. The
    // replacement works in place, hence the copy, which keeps the original for the comparison
    // below.
    beyond.payloadBytes = QByteArray(text).replace("\"sequence\":42", "\"sequence\":9223372036854775808");
    // Guards the edit: if the serialised form changed and the pattern no longer matched, the test
    // would go on with an untouched payload.
    ASSERT_NE(*beyond.payloadBytes, text);
    EXPECT_EQ(verificationError(beyond), reason("its fields could not be read"));
}

// Trailing spaces are legal JSON whitespace, so the file stays valid and only its size varies. The
// size must not be below that of the envelope itself.
QByteArray paddedEnvelope(const Scenario& scenario, qsizetype size) {
    QByteArray bytes = scenario.envelope();
    bytes.append(QByteArray(size - bytes.size(), ' '));
    return bytes;
}

TEST(ReleaseVerification, ReadsAFileOfExactlyTheLimitAndRefusesOneByteMore) {
    const Scenario scenario;
    EXPECT_NO_THROW(Verifier::verify(paddedEnvelope(scenario, 65536), scenario.release));
    EXPECT_THROW(Verifier::verify(paddedEnvelope(scenario, 65537), scenario.release), ConnectorManifestError);

    // The same limit is tested through the overload that reads from a device. QBuffer keeps a
    // pointer to these bytes, so they must outlive it.
    QByteArray exact = paddedEnvelope(scenario, 65536);
    QBuffer device(&exact);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    EXPECT_NO_THROW(Verifier::verify(device, scenario.release));
}

TEST(ReleaseVerification, ReadsNoMoreThanOneByteOverTheLimitFromAFile) {
    const Scenario scenario;
    QByteArray large = paddedEnvelope(scenario, 4 * 1024 * 1024);
    QBuffer device(&large);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    // Caught by hand, since the error value is compared as well. Without the explicit failure
    // after the call, an accepted file would pass unnoticed.
    try {
        Verifier::verify(device, scenario.release);
        FAIL() << "an oversized release file was accepted";
    } catch (const ConnectorManifestError& error) {
        EXPECT_EQ(error, ConnectorManifestError::invalidEnvelope());
    }
    // The limit is 65536 bytes; one byte more is enough to tell a full file from one that is too
    // long. The position shows that the rest of the 4 MiB was left unread.
    EXPECT_EQ(device.pos(), 65537);

    // A device without an end or a usable size: the call returns only if the reader counts the
    // bytes it takes instead of reading to the end.
    QFile endless("/dev/zero");
    ASSERT_TRUE(endless.open(QIODevice::ReadOnly));
    EXPECT_THROW(Verifier::verify(endless, scenario.release), ConnectorManifestError);
}

TEST(ReleaseVerification, ErrorSentences) {
    EXPECT_EQ(ConnectorManifestError::pinnedKeyMismatch().message(),
              "The built-in Tolm release key failed its own check.");
    EXPECT_EQ(ConnectorManifestError::invalidEnvelope().message(),
              "The connector release file has an unexpected format.");
    EXPECT_EQ(ConnectorManifestError::invalidSignature().message(),
              "The connector release signature is not valid. Nothing was installed.");
    EXPECT_EQ(reason("it points outside releases.test").message(),
              "The connector release could not be trusted: it points outside releases.test");
    // Two payload errors with different reasons must be unequal, or the tamper table could not
    // tell one failed check from another.
    EXPECT_NE(reason("a"), reason("b"));
    EXPECT_NE(ConnectorManifestError::invalidEnvelope(), ConnectorManifestError::invalidSignature());
}

TEST(ReleaseVerification, PinnedKeyIsTheRawKeyOfTheChannel) {
    const Scenario scenario;
    EXPECT_EQ(Verifier::pinnedKey(scenario.release), testKeys().publicKey);
    // 60 Base64 characters stand for the key with its prefix, while the pinned key in the line
    // above comes back without it.
    EXPECT_EQ(scenario.release.publicKeySPKIBase64.size(), 60);
}

// Checks relations more than values: the manifest address is the download origin plus a path with
// its own slash, so an origin ending in a slash would give a double one.
TEST(ConnectorRelease, ProductionChannel) {
    const ConnectorRelease& production = ConnectorRelease::production();
    EXPECT_EQ(production.keyId, "tolm-connector-release-2026");
    EXPECT_EQ(production.manifestURL().toString(), production.downloadOrigin + "/connect/setup.json");
    EXPECT_EQ(production.manifestURL().scheme(), "https");
    EXPECT_FALSE(production.releaseHost().isEmpty());
    EXPECT_FALSE(production.downloadOrigin.endsWith(u'/'));
    EXPECT_TRUE(production.productionBackend.startsWith("https://"));
}

struct AddressCase {
    const char* name;
    QString address;
    bool trusted;
    friend void PrintTo(const AddressCase& row, std::ostream* out) { *out << row.name; }
};

class DownloadAddress : public ::testing::TestWithParam<AddressCase> {};

// The address is handed over as text, exactly as a release file would spell it, because parsing it
// first could even out the differences that the rows are about.
TEST_P(DownloadAddress, IsTrustedOnlyUnderTheReleaseFolder) {
    const auto& row = GetParam();
    const ConnectorRelease release =
        ConnectorRelease::forPublicKey(testKeys().publicKey, releaseOrigin, serviceOrigin);
    EXPECT_EQ(Verifier::isTrustedDownload(row.address, release), row.trusted) << row.address.toStdString();
}

// Spelling counts: capitals, a written default port, or an empty query or fragment are refused
// even where the address would lead to the same file. The path is judged after its escapes are
// decoded, so connect%2Fscript is inside the folder and %2E%2E is refused like two plain dots. Two
// dots in a row are refused anywhere, even within a name such as a..b. The folder needs its
// closing slash, and nothing has to follow it.
INSTANTIATE_TEST_SUITE_P(
    Table, DownloadAddress,
    ::testing::Values(AddressCase{"releaseFolder", "https://releases.test/connect/script", true},
                      AddressCase{"nestedFile", "https://releases.test/connect/v1/connector.tar.gz", true},
                      AddressCase{"escapedLetter", "https://releases.test/connect/%73cript", true},
                      AddressCase{"plainHttp", "http://releases.test/connect/script", false},
                      AddressCase{"schemeInCapitals", "HTTPS://releases.test/connect/script", false},
                      AddressCase{"defaultPortWritten", "https://releases.test:443/connect/script", false},
                      AddressCase{"emptyPort", "https://releases.test:/connect/script", false},
                      AddressCase{"user", "https://me@releases.test/connect/script", false},
                      AddressCase{"userAndPassword", "https://me:pw@releases.test/connect/script", false},
                      AddressCase{"emptyQuery", "https://releases.test/connect/script?", false},
                      AddressCase{"query", "https://releases.test/connect/script?v=1", false},
                      AddressCase{"emptyFragment", "https://releases.test/connect/script#", false},
                      AddressCase{"folderAlone", "https://releases.test/connect", false},
                      AddressCase{"folderWithSlashOnly", "https://releases.test/connect/", true},
                      AddressCase{"dotDotSegment", "https://releases.test/connect/../x", false},
                      AddressCase{"dotDotInName", "https://releases.test/connect/a..b", false},
                      AddressCase{"escapedDotDot", "https://releases.test/connect/%2E%2E/x", false},
                      AddressCase{"escapedSlashIntoFolder", "https://releases.test/connect%2Fscript", true},
                      AddressCase{"invalidEscapedUtf8", "https://releases.test/connect/%FF", false},
                      AddressCase{"brokenEscape", "https://releases.test/connect/%zz", false},
                      AddressCase{"space", "https://releases.test/connect/a b", false},
                      AddressCase{"otherHost", "https://elsewhere.test/connect/script", false},
                      AddressCase{"hostAsSuffix", "https://releases.test.evil.test/connect/script", false},
                      AddressCase{"hostInCapitals", "https://RELEASES.test/connect/script", false},
                      AddressCase{"trailingDotHost", "https://releases.test./connect/script", false},
                      AddressCase{"noPath", "https://releases.test", false},
                      AddressCase{"relative", "/connect/script", false}, AddressCase{"empty", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// An address without a host must not pass by matching a release that has no host either.
TEST(DownloadAddress, NothingIsTrustedWithoutAReleaseHost) {
    ConnectorRelease release = ConnectorRelease::forPublicKey(testKeys().publicKey, "", serviceOrigin);
    EXPECT_FALSE(Verifier::isTrustedDownload("https:///connect/script", release));
}

TEST(ReleaseDigest, AcceptsOnlyLowerCaseAsciiHex) {
    EXPECT_TRUE(Verifier::isSHA256(QString(64, u'0')));
    // 16 digits repeated 4 times give the required 64 characters and cover the full lower-case
    // alphabet.
    EXPECT_TRUE(Verifier::isSHA256(QStringLiteral("0123456789abcdef").repeated(4)));
    EXPECT_FALSE(Verifier::isSHA256(QString(63, u'a')));
    EXPECT_FALSE(Verifier::isSHA256(QString(65, u'a')));
    EXPECT_FALSE(Verifier::isSHA256(QString(64, u'A')));
    // The bad character stands last in a text of the right length, so the check has to look at
    // every position.
    EXPECT_FALSE(Verifier::isSHA256(QString(63, u'a') + u'g'));
    // These last three count as letters or digits in Unicode. A test based on character classes,
    // such as QChar::isDigit for the two digits, would let them through, so the comparison must
    // stay within ASCII.
    EXPECT_FALSE(Verifier::isSHA256(QString(63, u'a') + QChar(0xFF41))); // full-width a
    EXPECT_FALSE(Verifier::isSHA256(QString(63, u'a') + QChar(0xFF10))); // full-width 0
    EXPECT_FALSE(Verifier::isSHA256(QString(63, u'a') + QChar(0x0661))); // Arabic-Indic one
}

struct MinimumCase {
    const char* name;
    QString minimumMacOS;
    SemanticVersion running;
    bool supported;
    friend void PrintTo(const MinimumCase& row, std::ostream* out) { *out << row.name; }
};

class MinimumVersion : public ::testing::TestWithParam<MinimumCase> {};

// The architecture is the same on both sides, so the version alone decides. The payload is
// otherwise left at its defaults and was never verified; this check stands apart from verify.
TEST_P(MinimumVersion, ComparesMajorAndMinor) {
    const auto& row = GetParam();
    ConnectorSetupPayload payload;
    payload.architecture = "arm64";
    payload.minimumMacOS = row.minimumMacOS;
    EXPECT_EQ(Verifier::supportsThisMac(payload, "arm64", row.running), row.supported);
}

// The text is split at the dots, pieces that are empty or not a number are dropped, and the rest
// move up to become major and minor. So x.15 means 15.0, which refuses 14.9 and accepts 15.0, and
// ..14..3 means 14.3, which refuses 14.2. If no number is left, 14 is required. A third number is
// ignored: 14.2.9 runs on 14.2.0. A number too large to read is dropped as well, which turns
// 99999999999999999999.1 into 1.
INSTANTIATE_TEST_SUITE_P(
    Table, MinimumVersion,
    ::testing::Values(MinimumCase{"belowMinor", "14.2", {14, 1, 5}, false},
                      MinimumCase{"equalMinor", "14.2", {14, 2, 0}, true},
                      MinimumCase{"olderMajorRequired", "13", {14, 0, 0}, true},
                      MinimumCase{"newerMajorRequired", "15", {14, 6, 0}, false},
                      MinimumCase{"newerMajorRunning", "14.9", {15, 0, 0}, true},
                      MinimumCase{"emptyNeeds14", "", {14, 0, 0}, true},
                      MinimumCase{"emptyRefuses13", "", {13, 9, 9}, false},
                      MinimumCase{"noNumbersNeeds14", "x.y", {13, 6, 0}, false},
                      MinimumCase{"noNumbersAccepts14", "abc", {14, 0, 0}, true},
                      MinimumCase{"patchIgnored", "14.2.9", {14, 2, 0}, true},
                      MinimumCase{"unreadablePiecesClose", "x.15", {14, 9, 0}, false},
                      MinimumCase{"unreadablePiecesCloseAccept", "x.15", {15, 0, 0}, true},
                      MinimumCase{"emptyPiecesDropped", "..14..3", {14, 2, 0}, false},
                      MinimumCase{"plusSign", "+14.+1", {14, 1, 0}, true},
                      MinimumCase{
                          "fullWidthDigitDropped", QStringLiteral(u"\uff11\uff15.14.1"), {14, 1, 0}, true},
                      MinimumCase{"overflowingPieceDropped", "99999999999999999999.1", {1, 0, 0}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Version 99 against a minimum of 1.0 leaves the version no reason to refuse, so the first result
// can come only from the architecture.
TEST(MinimumVersion, ArchitectureMustMatchWhateverTheVersions) {
    ConnectorSetupPayload payload;
    payload.architecture = "arm64";
    payload.minimumMacOS = "1.0";
    EXPECT_FALSE(Verifier::supportsThisMac(payload, "x86_64", {99, 0, 0}));
    EXPECT_TRUE(Verifier::supportsThisMac(payload, "arm64", {99, 0, 0}));
}

} // namespace
