/*
 * Checks how a setup's progress becomes a mark, a title colour and an accessible name for each
 * stage, and when the error line appears. A table pairs a progress value with the seven marks it
 * should give. The same marks are compared with the static icon() and with the built rows, so the
 * rule and its drawing cannot drift apart unnoticed. A separate test fixes the wording and order
 * of the titles.
 */
#include "TolmMac/UI/Home/SetupChecklist.h"

#include "HomeTestData.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "testsupport/UI/Home/FakeHomeModels.h"
#include "testsupport/UI/RequireChild.h"

#include <gtest/gtest.h>

using tolm::testing::requireChild;

namespace tolm {
namespace {

using Mark = SetupChecklist::Mark;
using Stage = ConnectorSetupStage;
using namespace HomeTestData;

struct MarksRow {
    const char* name;
    SetupProgress setup;
    // One mark for each of the seven stages, in the checklist's order.
    QList<Mark> marks;
};

void PrintTo(const MarksRow& row, std::ostream* out) {
    *out << row.name;
}

class SetupChecklistMarks : public ::testing::TestWithParam<MarksRow> {};

TEST_P(SetupChecklistMarks, EachStageShowsItsMarkAndTitleColour) {
    const MarksRow& row = GetParam();
    const QList<Stage>& stages = ConnectorSetupStages::checklist();
    // The loop reads both lists with the same index, so a row of the wrong length must stop the
    // test here before it reads past the end.
    ASSERT_EQ(stages.size(), row.marks.size());
    FakeHomeFeed feed;
    SetupChecklist checklist(feed);
    // The progress arrives after the checklist is built, so the rows have to update from the feed.
    feed.setSetup(row.setup);
    checklist.show();
    for (int index = 0; index < stages.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(SetupChecklist::icon(stages[index], row.setup), row.marks[index]);
        QWidget* shown = checklist.findChild<QWidget*>(QStringLiteral("setupChecklist.row.%1").arg(index));
        ASSERT_NE(shown, nullptr);
        // The widget exposes its mark as a dynamic property, which is compared as an int because a
        // property travels in a QVariant.
        EXPECT_EQ(shown->property("mark").toInt(), int(row.marks[index]));
        // The colour depends on whether the stage was reached or is current, not on its mark. With
        // finished() a stage can therefore be marked done and still be expected in the tertiary
        // colour.
        const bool reached = row.setup.reached.contains(stages[index]) || row.setup.current == stages[index];
        EXPECT_EQ(requireChild<ThemedLabel>(shown, QStringLiteral("title"))->color(),
                  reached ? Theme::Name::ink : Theme::Name::tertiary);
        EXPECT_TRUE(shown->accessibleName().endsWith(SetupChecklist::markName(row.marks[index])));
    }
    auto* error = checklist.findChild<QWidget*>(QStringLiteral("setupChecklist.error"));
    EXPECT_EQ(error->isVisible(), row.setup.error.has_value());
    if (row.setup.error) {
        EXPECT_EQ(requireChild<ThemedLabel>(error, QStringLiteral("text"))->text(), *row.setup.error);
    }
}

// Puts the running flag back beside an error, a mix that neither running() nor failed() gives, to
// settle which of the two decides the current stage's mark.
SetupProgress failedWhileRunning() {
    SetupProgress setup = failed();
    setup.running = true;
    return setup;
}

constexpr Mark D = Mark::done;
constexpr Mark R = Mark::running;
constexpr Mark F = Mark::failed;
constexpr Mark P = Mark::pending;

// In running() the first three stages are reached, giving D, D, D. The fourth is neither reached
// nor current, so it stays P even though the fifth, pairing, is already R. failed() turns just
// that fifth mark into F, and with both flags set running wins. finished() lists one reached stage
// and still expects seven D marks.
INSTANTIATE_TEST_SUITE_P(
    Setups, SetupChecklistMarks,
    ::testing::Values(MarksRow{"idle", {}, {P, P, P, P, P, P, P}},
                      MarksRow{"running", running(), {D, D, D, P, R, P, P}},
                      MarksRow{
                          "failedKeepsReachedStagesAndCrossesTheCurrent", failed(), {D, D, D, P, F, P, P}},
                      MarksRow{"runningWinsOverAnError", failedWhileRunning(), {D, D, D, P, R, P, P}},
                      MarksRow{"finishedMarksEveryStageDone", finished(), {D, D, D, D, D, D, D}}),
    [](const ::testing::TestParamInfo<MarksRow>& info) { return std::string(info.param.name); });

TEST(SetupChecklistTest, TitlesFollowTheStagesInOrder) {
    FakeHomeFeed feed;
    SetupChecklist checklist(feed);
    const QStringList expected{QStringLiteral("Downloading the Tolm connector"),
                               QStringLiteral("Verifying the download"),
                               QStringLiteral("Installing"),
                               QStringLiteral("Finding Claude and Codex"),
                               QStringLiteral("Linking this Mac to your account"),
                               QStringLiteral("Starting the connector"),
                               QStringLiteral("Checking the connection")};
    // Rows are looked up by position, so the list above pins the order as well as the wording.
    // Index 3, "Finding Claude and Codex", is the stage that running() leaves pending.
    for (int index = 0; index < expected.size(); ++index) {
        auto* row = checklist.findChild<QWidget*>(QStringLiteral("setupChecklist.row.%1").arg(index));
        EXPECT_EQ(requireChild<ThemedLabel>(row, QStringLiteral("title"))->text(), expected[index]);
    }
}

} // namespace
} // namespace tolm
