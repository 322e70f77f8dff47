/*
 * Pins down the JSON exchanged with the helper and kept in the journal, along with the names and
 * raw values both sides must agree on. Encoding is compared byte for byte, so key order, number
 * format and left-out keys are all part of the contract. Decoding is looser about key order, nulls
 * and unknown keys, but strict about types and required keys, where one bad field rejects the
 * whole record. Round trips tie the two directions together.
 */
#include "TolmAwakeShared/AwakeEndReason.h"
#include "TolmAwakeShared/AwakeHelperIdentity.h"
#include "TolmAwakeShared/AwakeHelperInfo.h"
#include "TolmAwakeShared/AwakeHelperStatus.h"
#include "TolmAwakeShared/AwakeHold.h"
#include "TolmAwakeShared/AwakeHoldRequest.h"
#include "TolmAwakeShared/AwakeJSON.h"

#include <gtest/gtest.h>

namespace {

using namespace tolm;

// Parsed from lower case with braces, while the encoder writes upper case without them. The
// expected strings below show the wire form.
const QUuid holdId = QUuid::fromString(QStringLiteral("{6f1c2a3b-4d5e-4f60-8a9b-0c1d2e3f4a5b}"));

// The raw values travel in status replies and in the journal, so renaming one would make existing
// records unreadable.
TEST(AwakeEndReason, ListsTheNineReasonsWithTheirRawValuesAndSentences) {
    struct Expected {
        const char* raw;
        const char* explanation;
    };
    const Expected expected[] = {
        {"released", "You turned off lid-closed mode."},
        {"leaseExpired", "Tolm stopped responding, so your Mac can sleep again."},
        {"deadlineReached", "The time you chose has ended."},
        {"batteryFloor", "The battery reached your low-battery limit."},
        {"batteryUnreadable", "The battery level could not be read, so sleep was turned back on."},
        {"criticalHeat", "Your Mac got too hot, so sleep was turned back on."},
        {"restartRecovery", "Your Mac restarted, so normal sleep was restored."},
        {"replaced", "A new awake session replaced the previous one."},
        {"failed", "Sleep settings could not be changed."},
    };
    // The table is matched to allCases by position, so a new reason needs a row at the same index.
    const auto& cases = AwakeEndReasons::allCases();
    // This has to stop the test on a mismatch, or the loop could read past the end of the expected
    // table.
    ASSERT_EQ(cases.size(), 9);
    for (qsizetype index = 0; index < cases.size(); ++index) {
        EXPECT_EQ(AwakeEndReasons::rawValue(cases[index]), QLatin1String(expected[index].raw));
        EXPECT_EQ(AwakeEndReasons::explanation(cases[index]), QLatin1String(expected[index].explanation));
        EXPECT_EQ(AwakeEndReasons::fromRawValue(QLatin1String(expected[index].raw)), cases[index]);
    }
    // Lookup is exact: a different case or a trailing space gives no reason, with no attempt at
    // repair.
    EXPECT_EQ(AwakeEndReasons::fromRawValue(QStringLiteral("LeaseExpired")), std::nullopt);
    EXPECT_EQ(AwakeEndReasons::fromRawValue(QStringLiteral("leaseExpired ")), std::nullopt);
}

TEST(AwakeHelperIdentity, NamesTheDaemonAndTheApplication) {
    EXPECT_EQ(AwakeHelperIdentity::label, "com.ardenfel.tolm.mac.awake");
    // The service is registered under the label itself, and the plist name is the label plus its
    // suffix, so these values have to change together.
    EXPECT_EQ(AwakeHelperIdentity::machServiceName, AwakeHelperIdentity::label);
    EXPECT_EQ(AwakeHelperIdentity::plistName, "com.ardenfel.tolm.mac.awake.plist");
    EXPECT_EQ(AwakeHelperIdentity::appBundleIdentifier, "com.ardenfel.tolm.mac");
    EXPECT_EQ(AwakeHelperIdentity::protocolVersion, 1);
}

struct EncodeRow {
    const char* name;
    // A function rather than finished bytes, so that records of different types fit one table and
    // an exception from encoding fails its own row inside the test body.
    std::function<QByteArray()> encode;
    const char* expected;
    friend void PrintTo(const EncodeRow& row, std::ostream* out) { *out << row.name; }
};

class AwakeEncoding : public ::testing::TestWithParam<EncodeRow> {};

TEST_P(AwakeEncoding, WritesCompactSortedJsonWithoutNulls) {
    // Comparing the full text catches a stray space, a null or a key out of order, which comparing
    // parsed JSON would miss.
    EXPECT_EQ(GetParam().encode().toStdString(), std::string(GetParam().expected));
}

// Uses the fixed id, because a random one could not be written into the expected text.
AwakeHoldRequest request(std::optional<double> until) {
    return AwakeHoldRequest{holdId, until, 300, 15, QStringLiteral("Lid-closed mode")};
}

// Keys are in alphabetical order at every level and absent values leave no key behind. Times keep
// their fraction, as in 1700003600.5, but whole seconds are written as integers, so 1700000000
// gets no ".0".
INSTANTIATE_TEST_SUITE_P(
    Table, AwakeEncoding,
    ::testing::Values(
        EncodeRow{"requestWithEndTime", [] { return AwakeJSON::encode(request(1700003600.5)); },
                  R"({"batteryFloor":15,"holdId":"6F1C2A3B-4D5E-4F60-8A9B-0C1D2E3F4A5B","leaseSeconds":300,)"
                  R"("reason":"Lid-closed mode","until":1700003600.5})"},
        EncodeRow{"requestWithoutEndTime", [] { return AwakeJSON::encode(request(std::nullopt)); },
                  R"({"batteryFloor":15,"holdId":"6F1C2A3B-4D5E-4F60-8A9B-0C1D2E3F4A5B","leaseSeconds":300,)"
                  R"("reason":"Lid-closed mode"})"},
        EncodeRow{"wholeSecondsAsIntegers", [] { return AwakeJSON::encode(request(1700000000)); },
                  R"({"batteryFloor":15,"holdId":"6F1C2A3B-4D5E-4F60-8A9B-0C1D2E3F4A5B","leaseSeconds":300,)"
                  R"("reason":"Lid-closed mode","until":1700000000})"},
        EncodeRow{"info",
                  [] {
                      return AwakeJSON::encode(AwakeHelperInfo{1, QStringLiteral("1.0.0")});
                  },
                  R"({"helperVersion":"1.0.0","protocolVersion":1})"},
        EncodeRow{"idleStatus",
                  [] {
                      AwakeHelperStatus status(1, QStringLiteral("1.0.0"), false);
                      // Set explicitly because false and unset differ on the wire: false writes
                      // the key, while the next row leaves the setting unset and the key is
                      // missing.
                      status.sleepDisabled = false;
                      return AwakeJSON::encode(status);
                  },
                  R"({"active":false,"helperVersion":"1.0.0","protocolVersion":1,"sleepDisabled":false})"},
        EncodeRow{"idleStatusUnreadableSetting",
                  [] { return AwakeJSON::encode(AwakeHelperStatus(1, QStringLiteral("1.0.0"), false)); },
                  R"({"active":false,"helperVersion":"1.0.0","protocolVersion":1})"},
        EncodeRow{
            "fullStatus",
            [] {
                // The fields are filled by position, with the start time, the end time and then
                // the lease end. All three are plain numbers, so a swap would still compile, and
                // the distinct values here are what would reveal it.
                return AwakeJSON::encode(
                    AwakeHelperStatus{1, QStringLiteral("1.0.0"), true, holdId, 1700000000.25, 1700007200,
                                      1700000300, true, AwakeEnd{AwakeEndReason::batteryFloor, 1699990000}});
            },
            R"({"active":true,"helperVersion":"1.0.0","holdId":"6F1C2A3B-4D5E-4F60-8A9B-0C1D2E3F4A5B",)"
            R"("lastEnd":{"at":1699990000,"reason":"batteryFloor"},"leaseExpiresAt":1700000300,)"
            R"("protocolVersion":1,"sleepDisabled":true,"startedAt":1700000000.25,"until":1700007200})"},
        EncodeRow{
            "hold",
            [] {
                // The end time is empty, and neither an owner nor a restore reason is given, so
                // none of those three keys may appear in the journal text.
                const AwakeHold hold(holdId, 1700000000, std::nullopt, 1700000300, 20,
                                     QStringLiteral("Build"), false, QStringLiteral("boot-1"));
                return AwakeJSON::encode(hold);
            },
            R"({"batteryFloor":20,"bootSession":"boot-1","holdId":"6F1C2A3B-4D5E-4F60-8A9B-0C1D2E3F4A5B",)"
            R"("leaseExpiresAt":1700000300,"reason":"Build","sleepWasDisabledBefore":false,)"
            R"("startedAt":1700000000})"}),
    [](const auto& info) { return std::string(info.param.name); });

// Equality is exact, so the encoder has to write enough digits to restore the same double.
// Rounding to milliseconds would already turn 1700003600.123456 into 1700003600.123 and fail.
TEST(AwakeJSON, RoundTripsEveryRecordWithFractionalTimes) {
    const AwakeHoldRequest original = request(1700003600.123456);
    EXPECT_EQ(AwakeJSON::decode<AwakeHoldRequest>(AwakeJSON::encode(original)), original);

    // Mixes present and empty optional fields, so both have to survive the trip. The nested end
    // carries 0.5, a time far smaller than the others.
    const AwakeHelperStatus status{1,
                                   QStringLiteral("1.0.0"),
                                   true,
                                   holdId,
                                   1700000000.001,
                                   std::nullopt,
                                   1700000299.999,
                                   std::nullopt,
                                   AwakeEnd{AwakeEndReason::replaced, 0.5}};
    EXPECT_EQ(AwakeJSON::decode<AwakeHelperStatus>(AwakeJSON::encode(status)), status);

    // Fills every optional field of the hold, including the owner's user id 501 and the restore
    // reason below, since a field lost in the journal would change how the hold is recovered.
    AwakeHold hold(holdId, 1700000000.7, 1700100000.1, 1700000300.3, 20, QStringLiteral("Build"), true,
                   QStringLiteral("boot"), 501);
    hold.restoreReason = AwakeEndReason::criticalHeat;
    EXPECT_EQ(AwakeJSON::decode<AwakeHold>(AwakeJSON::encode(hold)), hold);
}

// Unknown keys are skipped so that a peer can send more than this side knows. The id is in lower
// case here and still equals holdId, so the upper case written by the encoder is not required on
// reading.
TEST(AwakeJSON, ReadsAnyKeyOrderNullsAsAbsentAndIgnoresUnknownKeys) {
    const auto status = AwakeJSON::decode<AwakeHelperStatus>(
        R"({"until":null,"protocolVersion":1,"extra":[1,2],"active":true,"helperVersion":"1.0.0",)"
        R"("holdId":"6f1c2a3b-4d5e-4f60-8a9b-0c1d2e3f4a5b"})");
    EXPECT_TRUE(status.active);
    EXPECT_EQ(status.until, std::nullopt);
    EXPECT_EQ(status.holdId, holdId);
}

struct DecodeFailureRow {
    const char* name;
    const char* json;
    // The decoded value is thrown away; only the exception matters. Hiding the record type behind
    // a function lets one table cover them all.
    std::function<void(const QByteArray&)> decode;
    friend void PrintTo(const DecodeFailureRow& row, std::ostream* out) { *out << row.name; }
};

class AwakeDecodingFailure : public ::testing::TestWithParam<DecodeFailureRow> {};

TEST_P(AwakeDecodingFailure, FailsTheWholeRecord) {
    // Only AwakeCodingError counts. Any other exception fails the row, so callers can rely on this
    // one type for every kind of bad input listed.
    EXPECT_THROW(GetParam().decode(QByteArray(GetParam().json)), AwakeCodingError);
}

// One wrapper for each record type, because the type is a template argument and cannot be stored
// in a table row.
auto decodeStatus = [](const QByteArray& bytes) { AwakeJSON::decode<AwakeHelperStatus>(bytes); };
auto decodeRequest = [](const QByteArray& bytes) { AwakeJSON::decode<AwakeHoldRequest>(bytes); };
auto decodeEnd = [](const QByteArray& bytes) { AwakeJSON::decode<AwakeEnd>(bytes); };
auto decodeHold = [](const QByteArray& bytes) { AwakeJSON::decode<AwakeHold>(bytes); };

// Null in a required field is as bad as a missing key. Nothing is converted: 1 is not true,
// "1700000000" is not a time, and a lease of 300.5 is refused instead of being cut to 300. An id
// in braces fails even though QUuid itself can parse one. A wrong reason inside lastEnd fails the
// whole status, not just that part, and so does an unknown restore reason in a hold.
INSTANTIATE_TEST_SUITE_P(
    Table, AwakeDecodingFailure,
    ::testing::Values(
        DecodeFailureRow{"statusWithoutActive", R"({"protocolVersion":1,"helperVersion":"1.0.0"})",
                         decodeStatus},
        DecodeFailureRow{"statusActiveNull", R"({"active":null,"protocolVersion":1,"helperVersion":"1"})",
                         decodeStatus},
        DecodeFailureRow{"statusActiveAsNumber", R"({"active":1,"protocolVersion":1,"helperVersion":"1"})",
                         decodeStatus},
        DecodeFailureRow{"statusCapitalisedReason",
                         R"({"active":false,"protocolVersion":1,"helperVersion":"1",)"
                         R"("lastEnd":{"at":1,"reason":"LeaseExpired"}})",
                         decodeStatus},
        DecodeFailureRow{"statusMalformedHoldId",
                         R"({"active":false,"protocolVersion":1,"helperVersion":"1","holdId":"not-a-uuid"})",
                         decodeStatus},
        DecodeFailureRow{"statusBracedHoldId",
                         R"({"active":false,"protocolVersion":1,"helperVersion":"1",)"
                         R"("holdId":"{6f1c2a3b-4d5e-4f60-8a9b-0c1d2e3f4a5b}"})",
                         decodeStatus},
        DecodeFailureRow{"statusUntilAsString",
                         R"({"active":false,"protocolVersion":1,"helperVersion":"1","until":"soon"})",
                         decodeStatus},
        DecodeFailureRow{"endAtAsString", R"({"at":"1700000000","reason":"released"})", decodeEnd},
        DecodeFailureRow{"requestFractionalLease",
                         R"({"batteryFloor":15,"holdId":"6F1C2A3B-4D5E-4F60-8A9B-0C1D2E3F4A5B",)"
                         R"("leaseSeconds":300.5,"reason":"x"})",
                         decodeRequest},
        DecodeFailureRow{"requestWithoutReason",
                         R"({"batteryFloor":15,"holdId":"6F1C2A3B-4D5E-4F60-8A9B-0C1D2E3F4A5B",)"
                         R"("leaseSeconds":300})",
                         decodeRequest},
        DecodeFailureRow{"requestArray", R"([1,2,3])", decodeRequest},
        DecodeFailureRow{"requestNotJson", "{\"batteryFloor\":", decodeRequest},
        DecodeFailureRow{"emptyBody", "", decodeStatus},
        DecodeFailureRow{"holdWithoutBootSession",
                         R"({"batteryFloor":20,"holdId":"6F1C2A3B-4D5E-4F60-8A9B-0C1D2E3F4A5B",)"
                         R"("leaseExpiresAt":1,"reason":"x","sleepWasDisabledBefore":false,"startedAt":0})",
                         decodeHold},
        DecodeFailureRow{
            "holdUnknownRestoreReason",
            R"({"batteryFloor":20,"bootSession":"b","holdId":"6F1C2A3B-4D5E-4F60-8A9B-0C1D2E3F4A5B",)"
            R"("leaseExpiresAt":1,"reason":"x","restoreReason":"asleep",)"
            R"("sleepWasDisabledBefore":false,"startedAt":0})",
            decodeHold}),
    [](const auto& info) { return std::string(info.param.name); });

// The end time and the owner are missing while the restore reason is null, and all three must read
// as empty. Optional fields can be left out this way, but the boot session cannot, as the failure
// table shows.
TEST(AwakeJSON, ReadsAJournalWithoutOptionalKeys) {
    const auto hold = AwakeJSON::decode<AwakeHold>(
        R"({"batteryFloor":20,"bootSession":"b","holdId":"6F1C2A3B-4D5E-4F60-8A9B-0C1D2E3F4A5B",)"
        R"("leaseExpiresAt":1,"reason":"x","restoreReason":null,"sleepWasDisabledBefore":true,"startedAt":0})");
    EXPECT_EQ(hold.until, std::nullopt);
    EXPECT_EQ(hold.restoreReason, std::nullopt);
    EXPECT_EQ(hold.ownerUid, std::nullopt);
    EXPECT_TRUE(hold.sleepWasDisabledBefore);
}

// JSON has no number for NaN, and a null in its place would read back as a request without an end
// time. Encoding therefore throws.
TEST(AwakeJSON, RefusesToWriteATimeThatIsNotFinite) {
    EXPECT_THROW(AwakeJSON::encode(request(std::numeric_limits<double>::quiet_NaN())), AwakeCodingError);
}

} // namespace
