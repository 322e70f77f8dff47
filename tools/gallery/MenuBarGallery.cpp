/*
 * Draws the menu-bar popup over hand-set models, either into one PNG per state or live on screen.
 * Each state has its own PanelFakes, filled before the panel is built over it; the popup is then
 * opened, given time to lay out, drawn and hidden. The busy state is filled by one function, so
 * the picture and the live popup show the same data.
 */
#include "MenuBarGallery.h"

#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Shell/MenuBarPanel.h"
#include "TolmMac/UI/Shell/MenuBarPopup.h"
#include "testsupport/UI/Home/FakeHomeModels.h"
#include "testsupport/UI/Shell/FakeMenuBarAwake.h"
#include "testsupport/UI/Shell/RecordingMenuBarCommands.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPixmap>

#include <deque>

namespace tolm::gallery {

namespace {

using Kind = LinkState::Kind;

// The models behind one panel. The panel is built over these objects, so they have to outlive the
// popup that holds it.
struct PanelFakes {
    FakeHomeFeed feed;
    testing::FakeMenuBarAwake awake;
    testing::RecordingMenuBarCommands commands;
};

// Draws the popup as the menu-bar icon opens it, a window of its own in the application's palette and look;
// false when the file could not be written.
bool savePopup(PanelFakes& fakes, const QString& path, QTextStream& log) {
    MenuBarPopup popup(new MenuBarPanel(fakes.feed, fakes.awake, fakes.commands));
    // No icon exists here, so the popup is given an empty rectangle as its anchor.
    popup.popUp(QRect());
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::processEvents();
    }
    // Done after the event passes, since opening the popup can give a control the focus and its
    // ring would appear in the picture.
    if (QWidget* focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
    QPixmap picture(popup.size() * 2);
    picture.setDevicePixelRatio(2);
    picture.fill(Qt::transparent);
    popup.render(&picture);
    popup.hide();
    if (!picture.save(path)) {
        log << "cannot write " << path << "\n";
        return false;
    }
    log << path << "\n";
    return true;
}

// Returns a reference into the deque, which stays valid while later states are appended. The
// safety notice starts out acknowledged, so each state begins from the same point.
PanelFakes& fresh(std::deque<PanelFakes>& all) {
    PanelFakes& made = all.emplace_back();
    made.awake.current.acknowledgedSafety = true;
    return made;
}

// Marks the session as connected whatever state is passed, so an offline sample would need that
// flag changed afterwards.
MacSession sample(const char* id, const char* title, const char* cwd, AssistantProvider provider,
                  MacSessionState state) {
    MacSession session;
    session.id = QLatin1String(id);
    session.deviceId = QStringLiteral("mac1");
    session.provider = provider;
    session.title = QString::fromUtf8(title);
    session.cwd = QLatin1String(cwd);
    session.state = state;
    session.connected = true;
    return session;
}

PendingDecision approval(const MacSession& session, const char* id, const char* title) {
    TerminalDecision decision;
    decision.id = QLatin1String(id);
    decision.kind = TerminalDecision::Kind::command;
    decision.title = QString::fromUtf8(title);
    return PendingDecision{session.deviceId, session.provider, session.id, decision};
}

// Shared by the busy and the waiting state, so both show the same session.
MacSession migration() {
    return sample("s2", "Migrate the settings store to JSON", "/Users/ada/Projects/tolm-core",
                  AssistantProvider::codex, MacSessionState::busy);
}

// Connected, a timed hold, two decisions waiting and three sessions working.
void fillBusy(PanelFakes& busy) {
    const MacSession web = sample("s1", "Fix the flaky session list test", "/Users/ada/Projects/tolm-web",
                                  AssistantProvider::claude, MacSessionState::busy);
    const MacSession core = migration();
    const MacSession cursor = sample("s3", "Tidy the release script", "/Users/ada/Projects/release-tools",
                                     AssistantProvider::quib, MacSessionState::busy);
    busy.feed.setPendingDecisions({approval(core, "d1", "Allow Codex to run npm run migrate?"),
                                   approval(web, "d2", "Allow Claude to edit package.json?")});
    busy.feed.setThisMacSessions({web, core, cursor});
    busy.awake.current.mode = AwakeMode::timed;
    busy.awake.isHolding = true;
    busy.awake.left = 5400;
}

} // namespace

bool renderMenuBarSheets(const QString& folder, const QString& lookName, QTextStream& log) {
    std::deque<PanelFakes> all;
    PanelFakes& busy = fresh(all);
    fillBusy(busy);
    // Left as fresh made it, so this picture shows the fakes' own defaults apart from the
    // acknowledged notice.
    PanelFakes& calm = fresh(all);
    PanelFakes& waiting = fresh(all);
    waiting.feed.setLink(LinkState::waitingForApproval(QStringLiteral("4821")));
    waiting.awake.current.mode = AwakeMode::whileTasksRun;
    waiting.awake.planned =
        AwakePlanState::waiting(QStringLiteral("Waiting for Claude or Codex to start working."));
    waiting.feed.setThisMacSessions({migration()});
    PanelFakes& signedOut = fresh(all);
    signedOut.feed.setUser(false, std::nullopt);
    signedOut.feed.setLink(LinkState::of(Kind::stopped));
    const std::pair<const char*, PanelFakes*> states[] = {
        {"busy", &busy}, {"calm", &calm}, {"waiting-for-approval", &waiting}, {"signed-out", &signedOut}};
    bool ok = true;
    for (const auto& [name, fakes] : states) {
        // The state is part of the file name: "busy" in a look called "dark" gives
        // menu-bar-panel-busy-dark.png. Saving comes before ok in the condition, so the remaining
        // states are still drawn after a failure.
        ok = savePopup(
                 *fakes,
                 QStringLiteral("%1/menu-bar-panel-%2-%3.png").arg(folder, QLatin1String(name), lookName),
                 log) &&
             ok;
    }
    return ok;
}

int showMenuBarPopup() {
    // Declared before the popup and so destroyed after it, which keeps the models alive for as
    // long as the panel can read them.
    PanelFakes busy;
    busy.awake.current.acknowledgedSafety = true;
    fillBusy(busy);
    MenuBarPopup popup(new MenuBarPanel(busy.feed, busy.awake, busy.commands));
    popup.popUp(QRect());
    // Lets closing the popup end the event loop, if no other window is open; exec then returns the
    // exit code.
    QApplication::setQuitOnLastWindowClosed(true);
    return QApplication::exec();
}

} // namespace tolm::gallery
