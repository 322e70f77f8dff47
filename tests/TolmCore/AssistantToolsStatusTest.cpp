#include "TolmCore/AssistantToolsStatus.h"

#include <gtest/gtest.h>

namespace {

using tolm::AssistantProvider;
using tolm::AssistantToolsStatus;
using tolm::ConnectorIntegrationSetup;
using State = tolm::AssistantToolsStatus::State;

const QString couldNotAdd = QStringLiteral("Tolm could not add its tools. Try again.");

struct StateRow {
    const char* name;
    AssistantProvider provider;
    std::optional<bool> configured;
    std::optional<bool> liveVerified;
    std::optional<bool> changed;
    std::optional<bool> needsReload;
    std::optional<QString> error;
    bool installed;
    State expected;
    friend void PrintTo(const StateRow& row, std::ostream* out) { *out << row.name; }
};

class ToolsStatusDecision : public ::testing::TestWithParam<StateRow> {};

TEST_P(ToolsStatusDecision, GivesTheState) {
    const auto& row = GetParam();
    ConnectorIntegrationSetup setup;
    setup.provider = tolm::AssistantProviders::rawValue(row.provider);
    setup.configured = row.configured;
    setup.liveVerified = row.liveVerified;
    setup.changed = row.changed;
    setup.needsReload = row.needsReload;
    setup.needsRestart = true; // never read
    setup.error = row.error;
    const QList<AssistantProvider> installed =
        row.installed ? QList<AssistantProvider>{row.provider} : QList<AssistantProvider>{};

    const auto rows = AssistantToolsStatus::rows(QList<ConnectorIntegrationSetup>{setup}, installed);

    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.front().provider, row.provider);
    EXPECT_EQ(rows.front().state, row.expected) << rows.front().state.message().toStdString();
}

constexpr auto claude = AssistantProvider::claude;
constexpr auto codex = AssistantProvider::codex;
constexpr auto quib = AssistantProvider::quib;
constexpr std::nullopt_t none = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Table, ToolsStatusDecision,
    ::testing::Values(
        StateRow{"liveVerifiedWinsOverChanged", claude, true, true, true, none, none, true, State::ready()},
        StateRow{"claudeChangedNeedsRestart", claude, true, none, true, none, none, true,
                 State::restartOpenSessions()},
        StateRow{"claudeUnchangedReady", claude, true, none, false, none, none, true, State::ready()},
        StateRow{"codexChangedReady", codex, true, none, true, none, none, true, State::ready()},
        StateRow{"quibChangedReady", quib, true, none, true, true, none, true, State::ready()},
        StateRow{"codexReloadLoading", codex, true, none, none, true, none, true, State::loading()},
        StateRow{"codexReloadWithErrorRestart", codex, true, none, none, true, QStringLiteral("boom"), true,
                 State::restartOpenSessions()},
        StateRow{"codexReloadWithEmptyErrorRestart", codex, true, none, none, true, QString(), true,
                 State::restartOpenSessions()},
        StateRow{"codexReloadLiveVerifiedReady", codex, true, true, none, true, none, true, State::ready()},
        StateRow{"configuredIgnoresInstalled", claude, true, none, none, none, none, false, State::ready()},
        StateRow{"notConfiguredNotInstalled", codex, false, none, none, none, QStringLiteral("Codex broke."),
                 false, State::notInstalled()},
        StateRow{"missingConfiguredNotInstalled", quib, none, none, none, none, none, false,
                 State::notInstalled()},
        StateRow{"blankErrorFails", codex, none, none, none, none, QStringLiteral(" \t\n "), true,
                 State::failed(couldNotAdd)},
        StateRow{"missingErrorFails", claude, false, none, none, none, none, true,
                 State::failed(couldNotAdd)},
        StateRow{"couldNotBeFoundNamesCodex", codex, false, none, none, none,
                 QStringLiteral("The codex binary could not be found on PATH"), true,
                 State::failed(QStringLiteral("Tolm could not find Codex. Try again."))},
        StateRow{"couldNotBeFoundNamesClaudeCode", claude, false, none, none, none,
                 QStringLiteral("could not be found"), true,
                 State::failed(QStringLiteral("Tolm could not find Claude Code. Try again."))},
        StateRow{"capitalisedPhraseKeepsTrimmedText", codex, false, none, none, none,
                 QStringLiteral("  Codex Could Not Be Found.\n"), true,
                 State::failed(QStringLiteral("Codex Could Not Be Found."))},
        StateRow{"otherErrorIsShownTrimmed", quib, false, none, none, none,
                 QStringLiteral("\nCursor needs an update.  "), true,
                 State::failed(QStringLiteral("Cursor needs an update."))}),
    [](const auto& info) { return std::string(info.param.name); });

ConnectorIntegrationSetup record(const char* provider, std::optional<bool> configured) {
    ConnectorIntegrationSetup setup;
    setup.provider = QString::fromUtf8(provider);
    setup.configured = configured;
    return setup;
}

TEST(AssistantToolsStatusRows, NoListOrAnEmptyListGivesNoRows) {
    EXPECT_TRUE(AssistantToolsStatus::rows(std::nullopt, {claude, codex, quib}).isEmpty());
    EXPECT_TRUE(AssistantToolsStatus::rows(QList<ConnectorIntegrationSetup>{}, {claude}).isEmpty());
}

TEST(AssistantToolsStatusRows, OneRowPerProviderInFixedOrderLastRecordWins) {
    const QList<ConnectorIntegrationSetup> setups{
        record("quib", true),   record("codex", true),   record("Codex", false),
        record("cursor", true), record("claude", false), record("codex", false),
    };

    const auto rows = AssistantToolsStatus::rows(setups, {});

    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], (AssistantToolsStatus{claude, State::notInstalled()}));
    EXPECT_EQ(rows[1], (AssistantToolsStatus{codex, State::notInstalled()}));
    EXPECT_EQ(rows[2], (AssistantToolsStatus{quib, State::ready()}));
    EXPECT_EQ(rows[2].appName(), QStringLiteral("Zudivuv"));
    EXPECT_EQ(rows[0].appName(), QStringLiteral("Claude Code"));
}

TEST(AssistantToolsStatusRows, OnlyACodexRecordGivesOneCodexRow) {
    const auto rows = AssistantToolsStatus::rows(QList<ConnectorIntegrationSetup>{record("codex", true)}, {});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.front().id(), codex);
}

TEST(AssistantToolsStatusState, FailedStatesDifferByMessage) {
    EXPECT_NE(State::failed(QStringLiteral("a")), State::failed(QStringLiteral("b")));
    EXPECT_EQ(State::failed(QStringLiteral("a")), State::failed(QStringLiteral("a")));
    EXPECT_NE(State::failed(QString()), State::ready());
}

} // namespace
