/*
 * Checks how the rows about the assistants' tools are worked out from the state of the link, the
 * installs found and the setup list in the connector's status. The helpers build the installs and
 * the status in memory, so a test can vary one input while the others stay fixed. The rows are
 * computed by a direct call, without a model.
 */
#include "TolmMac/App/AssistantTools.h"

#include <gtest/gtest.h>

namespace tolm {
namespace {

using Kind = LinkState::Kind;
using State = AssistantToolsStatus::State;

ConnectorIntegrationSetup entry(const char* provider, bool configured) {
    ConnectorIntegrationSetup setup;
    setup.provider = QLatin1String(provider);
    setup.configured = configured;
    return setup;
}

// A status is always present here, so nullopt means a status without a setup list. A default
// ConnectorLocalState stands for no status at all, and the two cases are tested separately.
ConnectorLocalState localWith(std::optional<QList<ConnectorIntegrationSetup>> setups) {
    ConnectorLocalState local;
    local.status = ConnectorStatusFile{};
    local.status->integrationSetup = std::move(setups);
    return local;
}

// Codex keeps its application path whatever is passed, so installs({}) describes an assistant that
// has an application but no command line tool.
AssistantInstalls installs(std::optional<QString> codexExecutable) {
    AssistantInstalls found;
    found.insert(
        AssistantProvider::claude,
        AssistantInstall{AssistantProvider::claude, QStringLiteral("/usr/local/bin/claude"), {}, {}});
    found.insert(AssistantProvider::codex, AssistantInstall{AssistantProvider::codex,
                                                            std::move(codexExecutable),
                                                            QStringLiteral("/Applications/Codex.app"),
                                                            {}});
    found.insert(AssistantProvider::quib, AssistantInstall{AssistantProvider::quib, {}, {}, {}});
    return found;
}

TEST(AssistantToolsTest, RowsOnlyWhileTheLinkIsUnderWayOrUp) {
    const ConnectorLocalState local = localWith(QList{entry("claude", true), entry("codex", true)});
    // The five other kinds in the loop must give no rows although the installs and the setup list
    // are complete.
    const QList<Kind> shown{Kind::waitingForApproval, Kind::unknown, Kind::connecting, Kind::connected};
    for (const Kind kind :
         {Kind::waitingForApproval, Kind::unknown, Kind::notInstalled, Kind::notLinked, Kind::linkedElsewhere,
          Kind::stopped, Kind::connecting, Kind::connected, Kind::signInAgain}) {
        const QList<AssistantToolsStatus> rows =
            AssistantTools::rows(LinkState::of(kind), installs(QStringLiteral("/opt/codex")), local);
        SCOPED_TRACE(int(kind));
        if (shown.contains(kind)) {
            // Quib is among the installs but not in the setup list, and it gets no row.
            ASSERT_EQ(rows.size(), 2);
            EXPECT_EQ(rows.at(0).provider, AssistantProvider::claude);
            EXPECT_EQ(rows.at(1).provider, AssistantProvider::codex);
        } else {
            EXPECT_TRUE(rows.isEmpty());
        }
    }
}

TEST(AssistantToolsTest, NoStatusFileOrNoListGivesNoRows) {
    const LinkState connected = LinkState::of(Kind::connected);
    EXPECT_TRUE(AssistantTools::rows(connected, installs({}), ConnectorLocalState{}).isEmpty());
    EXPECT_TRUE(AssistantTools::rows(connected, installs({}), localWith(std::nullopt)).isEmpty());
}

TEST(AssistantToolsTest, AnAssistantFoundOnlyAsADesktopApplicationIsNotInstalled) {
    // The same unconfigured entry serves both calls, and the executable alone differs. Without a
    // tool it reads as not installed, with one as a failed setup.
    const ConnectorLocalState local = localWith(QList{entry("codex", false)});
    const LinkState connecting = LinkState::of(Kind::connecting);
    const QList<AssistantToolsStatus> appOnly = AssistantTools::rows(connecting, installs({}), local);
    ASSERT_EQ(appOnly.size(), 1);
    EXPECT_EQ(appOnly.first().state, State::notInstalled());
    const QList<AssistantToolsStatus> withTool =
        AssistantTools::rows(connecting, installs(QStringLiteral("/opt/codex")), local);
    ASSERT_EQ(withTool.size(), 1);
    EXPECT_EQ(withTool.first().state.kind(), State::Kind::failed);
}

} // namespace
} // namespace tolm
