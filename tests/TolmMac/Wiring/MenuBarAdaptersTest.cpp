/*
 * Runs the menu bar panel and the assistant tools feed over the real application model by way of
 * their adapters. In the panel test, state written to the model must come out as label text, and
 * clicks must come back as changes of settings, page or signals. The tools test counts signals, to
 * show that the adapter compares what it derives and stays silent when the result is the same.
 */
#include "TolmMac/App/AppModelFixture.h"
#include "TolmMac/Awake/AwakeController.h"
#include "TolmMac/UI/Components/LineLimitedLabel.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Shell/AwakeControllerMenuBar.h"
#include "TolmMac/UI/Shell/MenuBarPanel.h"
#include "TolmMac/Wiring/AppModelAssistantTools.h"
#include "TolmMac/Wiring/AppModelHomeFeed.h"
#include "TolmMac/Wiring/AppModelMenuBarCommands.h"
#include "testsupport/App/ModelStateWriter.h"
#include "testsupport/UI/RequireChild.h"

#include <QAbstractButton>
#include <QSignalSpy>

using tolm::testing::requireChild;

namespace tolm {
namespace {

class MenuBarAdaptersTest : public testing::AppModelFixture {
protected:
    static AuthUser ada() {
        return AuthUser{QStringLiteral("user-ada"), QStringLiteral("ada@example.com"), std::nullopt,
                        std::nullopt};
    }
};

TEST_F(MenuBarAdaptersTest, ThePanelOverTheApplicationModelShowsItsStateAndActsOnIt) {
    AppModel& model = build();
    // Counts the requests to open the main window; each later check expects a running total, not a
    // count for its own click.
    int windowsOpened = 0;
    QObject::connect(&model, &AppModel::mainWindowRequested, [&windowsOpened] { ++windowsOpened; });
    AppModelHomeFeed feed(model);
    AwakeControllerMenuBar awake(model.awake());
    AppModelMenuBarCommands commands(model);
    QSignalSpy quits(&commands, &AppModelMenuBarCommands::quitRequested);
    // Declared after the three adapters it is given, so it is destroyed before them.
    MenuBarPanel panel(feed, awake, commands);
    panel.show();
    auto* status = panel.findChild<ThemedLabel*>(QStringLiteral("menuBar.status"));

    testing::ModelStateWriter(model).setAccount(AccountState::signedOut());
    // The link is connected while nobody is signed in, and the status still reads as not signed
    // in: the account outranks the link. Once the user is there, the same link shows as connected.
    testing::ModelStateWriter(model).setLink(LinkState::of(LinkState::Kind::connected));
    EXPECT_EQ(status->text(), QStringLiteral("Not signed in"));
    testing::ModelStateWriter(model).setAccount(AccountState::signedIn(ada()));
    EXPECT_EQ(status->text(), QStringLiteral("Connected"));
    testing::ModelStateWriter(model).setLink(LinkState::of(LinkState::Kind::stopped));
    EXPECT_EQ(status->text(), QStringLiteral("Connector stopped"));

    // The helper is not approved yet: "1 h" turns nothing on and opens the lid-closed page.
    model.setPage(AppPage::projects);
    // The page was moved to projects first, so that arriving at the awake page is a real change.
    requireChild<QAbstractButton>(&panel, QStringLiteral("menuBar.quick.1 h"))->click();
    EXPECT_EQ(model.awake().settings().mode, AwakeMode::off);
    EXPECT_EQ(model.page(), AppPage::awake);
    EXPECT_EQ(windowsOpened, 1);

    // Works on a copy; the controller does not see the new mode until save is called.
    AwakeSettings on = model.awake().settings();
    on.mode = AwakeMode::untilTurnedOff;
    model.awake().save(on);
    auto* turnOff = panel.findChild<QAbstractButton*>(QStringLiteral("menuBar.turnOff"));
    ASSERT_TRUE(turnOff->isVisible());
    turnOff->click();
    EXPECT_EQ(model.awake().settings().mode, AwakeMode::off);
    EXPECT_FALSE(turnOff->isVisible());
    EXPECT_EQ(requireChild<LineLimitedLabel>(&panel, QStringLiteral("menuBar.awakeSubtitle"))->text(),
              QStringLiteral("Off"));

    requireChild<QAbstractButton>(&panel, QStringLiteral("menuBar.openTolm"))->click();
    EXPECT_EQ(model.page(), AppPage::home);
    // The count goes from 1 to 2, so turning awake off in between opened no window.
    EXPECT_EQ(windowsOpened, 2);
    // Quitting is passed on as a signal, so the process goes on and the request can be counted.
    requireChild<QAbstractButton>(&panel, QStringLiteral("menuBar.quit"))->click();
    EXPECT_EQ(quits.count(), 1);
}

TEST_F(MenuBarAdaptersTest, TheToolsAdapterDerivesRowsFromTheModelAndSpeaksOnlyOnAChange) {
    AppModel& model = build();
    AppModelAssistantTools tools(model);
    QSignalSpy toolsChanged(&tools, &AssistantToolsFeed::toolsChanged);
    QSignalSpy setupChanged(&tools, &AssistantToolsFeed::setupRunningChanged);

    ConnectorLocalState local;
    // The optional status must hold a value before the arrow below reaches into it.
    local.status = ConnectorStatusFile{};
    ConnectorIntegrationSetup codex;
    codex.provider = QStringLiteral("codex");
    codex.configured = true;
    local.status->integrationSetup = QList{codex};
    testing::ModelStateWriter(model).setLocal(local);
    testing::ModelStateWriter(model).setLink(LinkState::of(LinkState::Kind::connected));
    ASSERT_EQ(tools.tools().size(), 1);
    EXPECT_EQ(tools.tools().first().provider, AssistantProvider::codex);
    // How many signals it takes to reach the first row is left open, so the later checks count
    // from this number.
    const qsizetype changes = toolsChanged.count();
    EXPECT_GE(changes, 1);

    // Another connected-like state gives the same rows and no signal; a stopped connector empties them.
    testing::ModelStateWriter(model).setLink(LinkState::of(LinkState::Kind::connecting));
    EXPECT_EQ(toolsChanged.count(), changes);
    testing::ModelStateWriter(model).setLink(LinkState::of(LinkState::Kind::stopped));
    EXPECT_TRUE(tools.tools().isEmpty());
    EXPECT_EQ(toolsChanged.count(), changes + 1);

    SetupProgress running;
    running.running = true;
    model.setSetup(running);
    EXPECT_TRUE(tools.setupRunning());
    // The stage changes while running stays true, so the count of setup signals must remain 1.
    // Clearing the progress then turns running off and brings it to 2.
    running.current = ConnectorSetupStage::install;
    model.setSetup(running);
    EXPECT_EQ(setupChanged.count(), 1);
    model.setSetup(SetupProgress{});
    EXPECT_FALSE(tools.setupRunning());
    EXPECT_EQ(setupChanged.count(), 2);
}

} // namespace
} // namespace tolm
