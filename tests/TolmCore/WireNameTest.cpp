/*
 * Pins the text by which four enumerations are stored or sent. A template checks each value in
 * both directions: the value must give its name, and the name must read back as the same value.
 * Near misses must give nullopt, so reading is strict about case and spaces. The expected names
 * are matched to the values by position.
 */
#include "TolmCore/AssistantProvider.h"
#include "TolmCore/AwakeMode.h"
#include "TolmCore/ConnectorSetupStage.h"
#include "TolmCore/MacSessionState.h"

#include <QStringList>

#include <gtest/gtest.h>
#include <optional>

namespace tolm {
namespace {

// Each value's wire name in both directions, and that nothing else reads as one: neither another case of
// the same word nor a word the enumeration does not have.
template <typename Enum, typename RawValue, typename FromRawValue>
void expectWireNames(const QList<Enum>& cases, const QStringList& names, RawValue rawValue,
                     FromRawValue fromRawValue) {
    // Has to stop the test on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(cases.size(), names.size());
    for (qsizetype index = 0; index < cases.size(); ++index) {
        SCOPED_TRACE(names.at(index).toStdString());
        EXPECT_EQ(rawValue(cases.at(index)), names.at(index));
        EXPECT_EQ(fromRawValue(names.at(index)), std::optional<Enum>(cases.at(index)));
        // Works only for names with at least one small letter; an all-capital name would equal its
        // upper-case form and be accepted.
        EXPECT_EQ(fromRawValue(names.at(index).toUpper()), std::nullopt);
        EXPECT_EQ(fromRawValue(names.at(index) + QStringLiteral(" ")), std::nullopt);
    }
    EXPECT_EQ(fromRawValue(QString()), std::nullopt);
    EXPECT_EQ(fromRawValue(QStringLiteral("unknown")), std::nullopt);
}

TEST(WireNameTest, AssistantProvidersAreNamedAsTheServiceNamesThem) {
    expectWireNames(AssistantProviders::allCases(), {"claude", "codex", "quib"}, AssistantProviders::rawValue,
                    AssistantProviders::fromRawValue);
}

TEST(WireNameTest, SetupStagesAreNamedAsTheSetupScriptNamesThem) {
    // The names follow the order of allCases(), so a new stage must be put at the same place in
    // both. Changing a name here without its counterpart would stop the stage from being
    // recognised.
    expectWireNames(ConnectorSetupStages::allCases(),
                    {"download", "inspect", "verify_package", "install", "find_assistants", "pairing_code",
                     "pair", "register_service", "start", "claude_shortcut", "verify_connection"},
                    ConnectorSetupStages::rawValue, ConnectorSetupStages::fromRawValue);
}

TEST(WireNameTest, AwakeModesAreStoredByTheirNames) {
    expectWireNames(AwakeModes::allCases(), {"off", "timed", "untilTurnedOff", "whileTasksRun"},
                    AwakeModes::rawValue, AwakeModes::fromRawValue);
}

TEST(WireNameTest, SessionStatesAreNamedAsTheServiceNamesThem) {
    // These states are listed by hand and not taken from allCases(), so a new state is not checked
    // until it is added to both lists.
    expectWireNames(QList<MacSessionState>{MacSessionState::ready, MacSessionState::busy,
                                           MacSessionState::offline, MacSessionState::setup},
                    {"ready", "busy", "offline", "setup"}, MacSessionStates::rawValue,
                    MacSessionStates::fromRawValue);
}

} // namespace
} // namespace tolm
