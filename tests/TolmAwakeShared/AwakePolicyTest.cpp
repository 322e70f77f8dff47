/*
 * Checks the awake policy as a set of pure decisions: validating a request, judging a running
 * hold, pulling stored times back into range and recovering a hold from the journal. Time is
 * passed in as a fixed number, so the rows can sit exactly on a limit and one step beyond it. Most
 * cases are table rows fed to one parameterised test, and small builders fill in the fields a row
 * does not care about. The last table covers the parser for the sleep setting in pmset output.
 */
#include "TolmAwakeShared/AwakePolicy.h"

#include "TolmAwakeShared/AwakeRequestError.h"
#include "TolmAwakeShared/PmsetOutput.h"

#include <gtest/gtest.h>

namespace {

using namespace tolm;

// Rows are written as offsets from this instant, which makes cases such as an end time equal to
// now exact and repeatable.
constexpr double now = 1700000000;

AwakeHoldRequest request(qint64 lease, qint64 floor, std::optional<double> until = std::nullopt,
                         QString reason = QStringLiteral("Build")) {
    return AwakeHoldRequest{QUuid::createUuid(), until, lease, floor, std::move(reason)};
}

struct ValidateRow {
    const char* name;
    AwakeHoldRequest request;
    const char* error; // nullptr when the request passes
    // GoogleTest finds this by argument-dependent lookup and prints the row's name in place of its
    // raw bytes when a case fails.
    friend void PrintTo(const ValidateRow& row, std::ostream* out) { *out << row.name; }
};

class AwakePolicyValidate : public ::testing::TestWithParam<ValidateRow> {};

TEST_P(AwakePolicyValidate, ChecksLeaseFloorAndEndTimeInOrder) {
    const auto& row = GetParam();
    // A passing request must come back with its lease and end time unchanged: validation refuses
    // values outside the range and does not clamp them.
    if (row.error == nullptr) {
        const auto validated = AwakePolicy::validate(row.request, now);
        EXPECT_EQ(validated.leaseSeconds, row.request.leaseSeconds);
        EXPECT_EQ(validated.until, row.request.until);
        return;
    }
    try {
        AwakePolicy::validate(row.request, now);
        FAIL() << "no error";
    } catch (const AwakeRequestError& error) {
        // The whole sentence is compared, so a change of wording in the policy has to be made in
        // this table too.
        EXPECT_EQ(error.message(), QString::fromUtf8(row.error));
    }
}

constexpr const char* leaseMessage = "The renewal window must be between 60 and 900 seconds.";
constexpr const char* floorMessage = "The battery limit must be between 5% and 80%.";

// Both ends of each range are allowed: 60 and 900 pass, 59 and 901 fail, and likewise 5 and 80
// against 4 and 81. An end time equal to now counts as passed. Seven days is 7 * 86400 = 604800
// seconds, and one millisecond more is refused. The row with lease 10 and floor 90 breaks two
// rules and must report the lease, which fixes the order of the checks.
INSTANTIATE_TEST_SUITE_P(
    Table, AwakePolicyValidate,
    ::testing::Values(ValidateRow{"lease59", request(59, 15), leaseMessage},
                      ValidateRow{"lease60", request(60, 15), nullptr},
                      ValidateRow{"lease900", request(900, 15), nullptr},
                      ValidateRow{"lease901", request(901, 15), leaseMessage},
                      ValidateRow{"floor4", request(300, 4), floorMessage},
                      ValidateRow{"floor5", request(300, 5), nullptr},
                      ValidateRow{"floor80", request(300, 80), nullptr},
                      ValidateRow{"floor81", request(300, 81), floorMessage},
                      ValidateRow{"badLeaseAndFloorReportsLease", request(10, 90), leaseMessage},
                      ValidateRow{"untilNow", request(300, 15, now), "The end time has already passed."},
                      ValidateRow{"untilPast", request(300, 15, now - 1), "The end time has already passed."},
                      ValidateRow{"untilSevenDays", request(300, 15, now + 604800), nullptr},
                      ValidateRow{"untilSevenDaysAndAMillisecond", request(300, 15, now + 604800.001),
                                  "Choose an end time within seven days."},
                      ValidateRow{"noUntil", request(300, 15), nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

struct ReasonRow {
    const char* name;
    QString reason;
    QString cleaned;
    friend void PrintTo(const ReasonRow& row, std::ostream* out) { *out << row.name; }
};

class AwakePolicyReason : public ::testing::TestWithParam<ReasonRow> {};

// The cleaned text is read from the request that validate returns, so callers have to keep that
// result and not the request they passed in.
TEST_P(AwakePolicyReason, IsCleanedBeforeTheHoldKeepsIt) {
    EXPECT_EQ(AwakePolicy::validate(request(300, 15, std::nullopt, GetParam().reason), now).reason,
              GetParam().cleaned);
}

// Control and format characters go, outer blanks are trimmed, and an empty result becomes "Tolm".
// Trimming comes before the cut to 80: 79 letters, a space and 20 more letters keep the space as
// the 80th character. The limit counts graphemes, so 85 accented letters of two UTF-16 units each
// shrink to 80 letters, which are 160 units.
INSTANTIATE_TEST_SUITE_P(
    Table, AwakePolicyReason,
    ::testing::Values(
        ReasonRow{"lineBreakDropped", QStringLiteral("  Build\n  "), QStringLiteral("Build")},
        ReasonRow{"onlyBlanksAndControls", QStringLiteral(" \t\u0001\u007F\u200B\t "),
                  QStringLiteral("Tolm")},
        ReasonRow{"formatCharactersDropped", QStringLiteral("Bu\u200Eild\u00AD"), QStringLiteral("Build")},
        ReasonRow{"hundredLetters", QString(100, u'a'), QString(80, u'a')},
        ReasonRow{"noTrimAfterTheCut", QString(79, u'a') + u' ' + QString(20, u'b'),
                  QString(79, u'a') + u' '},
        ReasonRow{"graphemesNotUnits", QString(85, QChar(u'e')).replace(u'e', QStringLiteral("e\u0301")),
                  QString(80, QChar(u'e')).replace(u'e', QStringLiteral("e\u0301"))},
        ReasonRow{"empty", QString(), QStringLiteral("Tolm")}),
    [](const auto& info) { return std::string(info.param.name); });

// Builds a hold that started 100 seconds ago in session "boot-1". The lease end comes first and
// the deadline second, both as absolute times.
AwakeHold hold(double leaseEnd, std::optional<double> until = std::nullopt, qint64 floor = 20) {
    return AwakeHold{
        QUuid::createUuid(),     now - 100, until, leaseEnd, floor, QStringLiteral("Build"), false,
        QStringLiteral("boot-1")};
}

PowerReading battery(qint64 percent, bool external = false, bool hot = false) {
    return PowerReading{PowerReading::Battery::charge(percent), external, hot};
}

struct EvaluateRow {
    const char* name;
    AwakeHold hold;
    PowerReading power;
    // The count is handed to evaluate together with the reading; the policy call gets it from its
    // caller.
    int unreadableReads;
    AwakeDecision expected;
    friend void PrintTo(const EvaluateRow& row, std::ostream* out) { *out << row.name; }
};

class AwakePolicyEvaluate : public ::testing::TestWithParam<EvaluateRow> {};

TEST_P(AwakePolicyEvaluate, FirstMatchWins) {
    const auto& row = GetParam();
    EXPECT_EQ(AwakePolicy::evaluate(row.hold, now, row.power, row.unreadableReads), row.expected);
}

// An unreadable battery and an absent one are different states: the first ends a hold at the
// second failed read, the second never does, even with a count of 5.
const PowerReading unreadable{PowerReading::Battery::unreadableCharge(), false, false};
const PowerReading desktop{PowerReading::Battery::absent(), false, false};
const auto end = AwakeDecision::end;

// The rows fix the order lease, deadline, heat, external power, battery. In the first one the
// lease, the deadline and the heat all apply, and the lease is reported. Heat ends a hold even on
// external power, while a charge of 1% there does not. With the floor at 20, a charge of 20 keeps
// the hold and 19 ends it.
INSTANTIATE_TEST_SUITE_P(
    Table, AwakePolicyEvaluate,
    ::testing::Values(
        EvaluateRow{"leaseEndsAtItsInstant", hold(now, now - 1), battery(90, false, true), 0,
                    end(AwakeEndReason::leaseExpired)},
        EvaluateRow{"deadlineBeforeHeat", hold(now + 60, now), battery(90, false, true), 0,
                    end(AwakeEndReason::deadlineReached)},
        EvaluateRow{"heatOnExternalPower", hold(now + 60), battery(90, true, true), 0,
                    end(AwakeEndReason::criticalHeat)},
        EvaluateRow{"externalPowerIgnoresBattery", hold(now + 60), battery(1, true), 2,
                    AwakeDecision::keep()},
        EvaluateRow{"chargeAtTheFloorKeeps", hold(now + 60), battery(20), 0, AwakeDecision::keep()},
        EvaluateRow{"chargeBelowTheFloorEnds", hold(now + 60), battery(19), 0,
                    end(AwakeEndReason::batteryFloor)},
        EvaluateRow{"oneUnreadableReadKeeps", hold(now + 60), unreadable, 1, AwakeDecision::keep()},
        EvaluateRow{"twoUnreadableReadsEnd", hold(now + 60), unreadable, 2,
                    end(AwakeEndReason::batteryUnreadable)},
        EvaluateRow{"noBatteryKeeps", hold(now + 60, now + 1), desktop, 5, AwakeDecision::keep()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AwakePolicyBounded, PullsTimesBackButNeverLater) {
    // An empty result means there is nothing to pull back. Times already past are left alone as
    // well, since ending such a hold is the work of evaluate and recover.
    EXPECT_EQ(AwakePolicy::bounded(hold(now + 300, now + 2 * 86400), now), std::nullopt);
    EXPECT_EQ(AwakePolicy::bounded(hold(now - 50, now - 10), now), std::nullopt);

    // A lease an hour ahead is cut to now + 900, the longest window a request may ask for.
    const auto longLease = AwakePolicy::bounded(hold(now + 3600), now);
    ASSERT_TRUE(longLease);
    EXPECT_EQ(longLease->leaseExpiresAt, now + 900);

    // The two times are bounded separately: 30 days shrink to the seven-day limit while the lease
    // of 300 seconds stays as it was.
    const auto farDeadline = AwakePolicy::bounded(hold(now + 300, now + 30 * 86400), now);
    ASSERT_TRUE(farDeadline);
    EXPECT_EQ(farDeadline->until, now + 604800);
    EXPECT_EQ(farDeadline->leaseExpiresAt, now + 300);
}

struct RecoverRow {
    const char* name;
    AwakeHold hold;
    const char* bootSession;
    AwakeDecision expected;
    friend void PrintTo(const RecoverRow& row, std::ostream* out) { *out << row.name; }
};

class AwakePolicyRecover : public ::testing::TestWithParam<RecoverRow> {};

// The boot session passed in is that of the current run; it is compared with the one stored in the
// hold.
TEST_P(AwakePolicyRecover, DecidesOnAJournalledHold) {
    EXPECT_EQ(AwakePolicy::recover(GetParam().hold, now, QString::fromUtf8(GetParam().bootSession)),
              GetParam().expected);
}

// The lease still has 60 seconds to run, so only the stored reason can explain why recovery ends
// this hold.
AwakeHold ending(AwakeEndReason reason) {
    AwakeHold ended = hold(now + 60);
    ended.restoreReason = reason;
    return ended;
}

// A stored restore reason wins even over a changed boot session, so the cause first recorded is
// the one reported. After that come the boot session, the lease and the deadline, and both times
// count as over at their exact instant.
INSTANTIATE_TEST_SUITE_P(
    Table, AwakePolicyRecover,
    ::testing::Values(
        RecoverRow{"restoreReasonFirst", ending(AwakeEndReason::batteryFloor), "boot-2",
                   end(AwakeEndReason::batteryFloor)},
        RecoverRow{"otherBoot", hold(now + 60), "boot-2", end(AwakeEndReason::restartRecovery)},
        RecoverRow{"leaseOver", hold(now, now + 10), "boot-1", end(AwakeEndReason::leaseExpired)},
        RecoverRow{"deadlinePassed", hold(now + 60, now), "boot-1", end(AwakeEndReason::deadlineReached)},
        RecoverRow{"resumed", hold(now + 60, now + 10), "boot-1", AwakeDecision::keep()}),
    [](const auto& info) { return std::string(info.param.name); });

struct PmsetRow {
    const char* name;
    QString text;
    // Empty when the text gives no usable answer, which is not the same as false.
    std::optional<bool> expected;
    friend void PrintTo(const PmsetRow& row, std::ostream* out) { *out << row.name; }
};

class PmsetOutputParser : public ::testing::TestWithParam<PmsetRow> {};

TEST_P(PmsetOutputParser, ReadsTheFirstDecidingLine) {
    EXPECT_EQ(PmsetOutput::sleepDisabled(GetParam().text), GetParam().expected);
}

// A line decides once it has the exact name and a value. "SleepDisabled 2" therefore ends the
// search without an answer, although a valid line follows. A name with no value is skipped, also
// before a carriage return, and U+2028 and U+2029 separate lines just as a newline does.
INSTANTIATE_TEST_SUITE_P(
    Table, PmsetOutputParser,
    ::testing::Values(
        PmsetRow{"tabsAfterTheName", QStringLiteral("System-wide power settings:\n SleepDisabled\t\t1\n"),
                 true},
        PmsetRow{"spaceAndZero", QStringLiteral("SleepDisabled 0"), false},
        PmsetRow{"firstDecidingLineWins", QStringLiteral("SleepDisabled 2\nSleepDisabled 1"), std::nullopt},
        PmsetRow{"loneNameSkipped", QStringLiteral("SleepDisabled\r\nSleepDisabled 1"), true},
        PmsetRow{"otherLinesSkipped", QStringLiteral(" sleep 1\u2028 SleepDisabled\t0\u2029"), false},
        PmsetRow{"lowerCase", QStringLiteral("sleepdisabled 1"), std::nullopt},
        PmsetRow{"empty", QString(), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
