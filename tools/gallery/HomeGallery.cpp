/*
 * Renders the home views from hand-set models in two ways: loose cards and pills on sheets, and
 * the home page inside the real window. The sheet factories build a HomeSheet, take a fresh set of
 * fakes from it for each group of views and hand it to renderNamedSheets. The window shots are
 * instead lists of functions that change the shell's fake pages, which saveWindows receives
 * together with the folder and look. Both ways run on each call, and their results are combined.
 */
#include "HomeGallery.h"

#include "GalleryHelpers.h"
#include "GallerySheet.h"
#include "TolmCore/SystemClock.h"
#include "TolmMac/UI/Components/StatePill.h"
#include "TolmMac/UI/Components/StatusDot.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Home/AssistantToolsCard.h"
#include "TolmMac/UI/Home/ConnectionPill.h"
#include "TolmMac/UI/Home/HomeMacOverview.h"
#include "TolmMac/UI/Home/ZudiVuvCard.h"
#include "WindowShot.h"
#include "testsupport/UI/Home/FakeAssistantToolsFeed.h"
#include "testsupport/UI/Home/FakeHomeModels.h"
#include "testsupport/UI/Shell/FakeShellModel.h"
#include "testsupport/UI/Shell/FakeShellPages.h"

#include <QApplication>
#include <QVBoxLayout>

#include <deque>
#include <functional>
#include <memory>

namespace tolm::gallery {

namespace {

using Kind = LinkState::Kind;

// One independent set of models. Views in different states need different sets, because a view is
// built over references to its set rather than given values.
struct HomeFakes {
    FakeHomeFeed feed;
    FakeHomeCommands commands;
    FakeHomeAwake awake;
    testing::FakeAssistantToolsFeed tools;
};

// A sheet that owns the models its views are built over.
class HomeSheet final : public QWidget {
public:
    HomeSheet(const QString& title, int columns)
        : m_sheet(new Sheet(title, columns)) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_sheet);
    }

    Sheet* sheet() const { return m_sheet; }
    // Each call adds a new set. The deque keeps references to earlier sets valid as it grows,
    // which a vector would not, and the views already built depend on that.
    HomeFakes& fakes() { return m_fakes.emplace_back(); }
    HomeViewModels models(HomeFakes& fakes) {
        return HomeViewModels{fakes.feed,  fakes.commands, fakes.awake,
                              fakes.tools, m_timers,       QStringLiteral("/Users/ada")};
    }

private:
    Sheet* m_sheet;
    std::deque<HomeFakes> m_fakes;
    SystemClock m_timers;
};

// Puts a view on a panel-coloured frame of fixed size. The margins take 28 from each side, so a
// frame 560 wide leaves 504 for the view. The frame becomes the view's parent through the layout.
QWidget* onPanel(QWidget* view, QSize size) {
    auto* frame = new QWidget;
    frame->setFixedSize(size);
    frame->setAutoFillBackground(true);
    QPalette colors = frame->palette();
    colors.setColor(QPalette::Window, Theme::panel());
    frame->setPalette(colors);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->addWidget(view);
    return frame;
}

// Builds a session on the device "mac1", the id thisMac also uses. The connected flag follows from
// the state: offline gives false, any other state true. Titles are read as UTF-8, while ids and
// folders are read as Latin-1 and should stay plain ASCII.
MacSession sample(const char* id, const char* title, const char* cwd, AssistantProvider provider,
                  MacSessionState state) {
    MacSession session;
    session.id = QLatin1String(id);
    session.deviceId = QStringLiteral("mac1");
    session.provider = provider;
    session.title = QString::fromUtf8(title);
    session.cwd = QLatin1String(cwd);
    session.state = state;
    session.connected = state != MacSessionState::offline;
    return session;
}

// The order matters, because renderHomeWindows picks sessions by index: 0 is the ready Claude
// session, 1 the busy Codex one and 2 the offline one. Insert new samples at the end, or the
// approvals' titles will no longer match the assistants they name.
QList<MacSession> sessions() {
    return {sample("s1", "Fix the flaky session list test", "/Users/ada/Projects/tolm-web",
                   AssistantProvider::claude, MacSessionState::ready),
            sample("s2", "Migrate the settings store to JSON", "/Users/ada/Projects/tolm-core",
                   AssistantProvider::codex, MacSessionState::busy),
            sample("s3", "Write release notes for 2.4", "/Users/ada/Documents/notes",
                   AssistantProvider::claude, MacSessionState::offline),
            sample("s4", "Profile the snapshot decoder", "/Users/ada/Projects/tolm-core",
                   AssistantProvider::codex, MacSessionState::ready)};
}

// Copies the device, provider and id from the session, so the decision refers to exactly that
// session. The title is free text and has to name the same assistant by hand.
PendingDecision approval(const MacSession& session, const char* id, const char* title) {
    TerminalDecision decision;
    decision.id = QLatin1String(id);
    decision.kind = TerminalDecision::Kind::command;
    decision.title = QString::fromUtf8(title);
    return PendingDecision{session.deviceId, session.provider, session.id, decision};
}

// Holds an entry for Claude alone; the other providers are absent from the map rather than present
// with empty paths.
AssistantInstalls claudeInApp() {
    AssistantInstalls installs;
    installs.insert(AssistantProvider::claude,
                    AssistantInstall{AssistantProvider::claude,
                                     QStringLiteral("/Applications/Claude.app/Contents/Resources/claude"),
                                     QStringLiteral("/Applications/Claude.app"),
                                     QStringLiteral("the Claude app")});
    return installs;
}

MacDevice thisMac() {
    MacDevice device;
    device.id = QStringLiteral("mac1");
    device.name = QStringLiteral("Ada's MacBook Pro");
    return device;
}

// The home page of the real window with this Mac's overview in the state the change sets; the sessions page's
// sessions and decisions are the overview's too.
NamedShot homeShot(const char* name, std::function<void(FakeShellPages&)> change) {
    WindowShot shot;
    shot.page = AppPage::home;
    // The change is captured by value because the shot outlives this call. The awake model is
    // reset first and the safety notice marked as acknowledged, so a change starts from known
    // awake settings and can still override them. Other page models are not reset here, so a
    // change has to set those it relies on.
    shot.set = [change](FakeShellModel&, FakeShellPages& pages) {
        pages.awake.reset();
        pages.awake.current.acknowledgedSafety = true;
        change(pages);
    };
    return NamedShot{name, shot};
}

// Replaces the sessions and the decisions together and clears the open session. Passing two empty
// lists gives a page with neither, which is how the setup states are shown.
void showSessions(FakeShellPages& pages, const QList<MacSession>& shown,
                  const QList<PendingDecision>& waiting) {
    pages.sessions.sessions.setSessions(shown);
    pages.sessions.sessions.setOpenSessionKey(std::nullopt);
    pages.sessions.decisions.setPendingDecisions(waiting);
}

bool renderHomeWindows(const QString& folder, const QString& lookName, QTextStream& log) {
    // A setup caught in the middle: two stages reached and a third under way. The shots below
    // capture their own copy, so the failed and connecting variants can alter theirs without
    // touching the others.
    SetupProgress running;
    running.running = true;
    running.reached = {ConnectorSetupStage::download, ConnectorSetupStage::verifyPackage};
    running.current = ConnectorSetupStage::install;
    const QList<NamedShot> shots = {
        homeShot("connected",
                 [](FakeShellPages& pages) {
                     pages.tools.setInstalls(claudeInApp());
                     pages.tools.setTools(
                         {{AssistantProvider::claude, AssistantToolsStatus::State::ready()},
                          {AssistantProvider::codex, AssistantToolsStatus::State::loading()}});
                     showSessions(pages, sessions(),
                                  {approval(sessions().at(1), "d1", "Allow Codex to run npm run migrate?"),
                                   approval(sessions().at(0), "d2", "Allow Claude to edit package.json?")});
                     pages.awake.current.mode = AwakeMode::timed;
                     pages.awake.current.chosenDuration = 7200;
                     pages.awake.isHolding = true;
                     // With 5400 left of the chosen 7200, a quarter of the hold has passed.
                     pages.awake.left = 5400;
                 }),
        homeShot("first-setup",
                 [running](FakeShellPages& pages) {
                     pages.setup.setLink(LinkState::of(Kind::notInstalled));
                     pages.setup.setThisDevice(std::nullopt);
                     pages.setup.setSetup(running);
                     showSessions(pages, {}, {});
                 }),
        homeShot("setup-failed",
                 [running](FakeShellPages& pages) {
                     pages.setup.setLink(LinkState::of(Kind::stopped));
                     SetupProgress failed = running;
                     failed.running = false;
                     // The failed setup gets one stage further than the running one: install joins
                     // the reached stages and start becomes the current one, so the error belongs
                     // to start.
                     failed.reached.append(ConnectorSetupStage::install);
                     failed.current = ConnectorSetupStage::start;
                     failed.error =
                         QStringLiteral("The connector could not start. Try setting up this Mac again.");
                     pages.setup.setSetup(failed);
                     pages.awake.current.mode = AwakeMode::whileTasksRun;
                     showSessions(pages, {}, {});
                 }),
        homeShot("linked-elsewhere",
                 [](FakeShellPages& pages) {
                     pages.setup.setLink(LinkState::of(Kind::linkedElsewhere));
                     pages.setup.setThisDevice(std::nullopt);
                     showSessions(pages, {}, {});
                 }),
        homeShot("link-again",
                 [](FakeShellPages& pages) {
                     pages.setup.setLink(LinkState::of(Kind::signInAgain));
                     showSessions(pages, {sessions().at(2)}, {});
                 }),
        homeShot("connecting",
                 [running](FakeShellPages& pages) {
                     pages.setup.setLink(LinkState::of(Kind::connecting));
                     SetupProgress stillRunning = running;
                     // Replaces the two reached stages with the first six of the checklist, or
                     // with fewer should the list ever be shorter.
                     stillRunning.reached = ConnectorSetupStages::checklist().mid(0, 6);
                     stillRunning.current = ConnectorSetupStage::verifyConnection;
                     pages.setup.setSetup(stillRunning);
                     showSessions(pages, sessions(),
                                  {approval(sessions().at(0), "d3", "Allow Claude to run git push?")});
                 }),
    };
    return saveWindows(QStringLiteral("home"), shots, folder, lookName, log);
}

// Builds one set of fakes for each state of the cards and fills it before the card is created.
// Everything lands on a two-column sheet, so the four entries form two rows.
std::unique_ptr<QWidget> assistantCardsSheet() {
    using State = AssistantToolsStatus::State;
    auto owner = std::make_unique<HomeSheet>(QStringLiteral("Assistant tools and Zudivuv cards"), 2);
    const auto add = [&owner](const char* caption, QWidget* card) {
        // As tall as the card wants at the width of a home column, long sentences wrapped.
        auto* frame = onPanel(card, QSize(560, 0));
        // onPanel fixed the height at 0. Lifting both limits leaves the width at 560 while the
        // height is worked out from the content.
        frame->setMinimumHeight(0);
        frame->setMaximumHeight(QWIDGETSIZE_MAX);
        const int wrapped = frame->layout()->totalHeightForWidth(560);
        // The layout gives no positive height for a width when nothing in it wraps, and then its
        // ordinary size hint is used. The height includes the frame's margins either way.
        frame->setFixedHeight(wrapped > 0 ? wrapped : frame->layout()->totalSizeHint().height());
        owner->sheet()->add(QLatin1String(caption), frame);
    };

    HomeFakes& mixed = owner->fakes();
    mixed.tools.setInstalls(claudeInApp());
    mixed.tools.setTools({{AssistantProvider::claude, State::restartOpenSessions()},
                          {AssistantProvider::codex, State::loading()},
                          {AssistantProvider::quib, State::notInstalled()}});
    add("restart, loading (pulse midway), Zudivuv not installed", new AssistantToolsCard(mixed.tools));

    HomeFakes& failing = owner->fakes();
    failing.tools.setTools(
        {{AssistantProvider::claude, State::ready()},
         {AssistantProvider::codex,
          State::failed(QStringLiteral("Codex could not read ~/.codex/config.toml: line 4 has an unclosed "
                                       "string. Fix the file, then try again."))},
         {AssistantProvider::quib, State::ready()}});
    add("ready, failed with a long message", new AssistantToolsCard(failing.tools));

    HomeFakes& setup = owner->fakes();
    // The flag is combined with a missing and a failed assistant, the states in which the caption
    // expects spinners in place of buttons.
    setup.tools.setSetupRunning(true);
    setup.tools.setTools({{AssistantProvider::claude, State::notInstalled()},
                          {AssistantProvider::codex, State::failed(QStringLiteral("No luck."))}});
    add("a setup runs: spinners instead of buttons", new AssistantToolsCard(setup.tools));

    HomeFakes& ready = owner->fakes();
    AssistantInstalls cursor;
    // Just the executable is filled in; the desktop app and the bundle name stay empty, as for an
    // agent installed on the command line.
    cursor.insert(AssistantProvider::quib,
                  AssistantInstall{
                      AssistantProvider::quib, QStringLiteral("/Users/ada/.local/bin/cursor-agent"), {}, {}});
    ready.tools.setInstalls(cursor);
    auto* zudivuvCards = new QWidget;
    auto* column = new QVBoxLayout(zudivuvCards);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(new ZudiVuvCard(ready.tools));
    // This second card gets a new set of fakes with no installs, which gives the missing state
    // beside the found one.
    column->addWidget(new ZudiVuvCard(owner->fakes().tools));
    add("Zudivuv: agent found; Cursor missing", zudivuvCards);
    // Fixes each pulse at its midpoint, so the picture does not depend on when it is taken. This
    // has to follow the last card, because the search finds just the dots and pills already under
    // the sheet.
    for (StatusDot* dot : owner->findChildren<StatusDot*>()) {
        dot->setPulseProgress(0.5);
    }
    for (StatePill* pill : owner->findChildren<StatePill*>()) {
        pill->setPulseProgress(0.5);
    }
    return owner;
}

// Shows nine link states in three columns, which makes three full rows. Each pill has its own
// feed; with a shared one, the pills would all stand over the link set last.
std::unique_ptr<QWidget> pillSheet() {
    auto owner = std::make_unique<HomeSheet>(QStringLiteral("Connection pill"), 3);
    const std::pair<const char*, LinkState> links[] = {
        {"waiting for approval", LinkState::waitingForApproval(QStringLiteral("4821"))},
        {"checking", LinkState::of(Kind::unknown)},
        {"not set up", LinkState::of(Kind::notInstalled)},
        {"not linked", LinkState::of(Kind::notLinked)},
        {"linked elsewhere", LinkState::of(Kind::linkedElsewhere)},
        {"stopped", LinkState::of(Kind::stopped)},
        {"connecting (pulse midway)", LinkState::of(Kind::connecting)},
        {"connected", LinkState::of(Kind::connected)},
        {"link again, no device entry", LinkState::of(Kind::signInAgain)},
    };
    for (const auto& [caption, link] : links) {
        HomeFakes& fakes = owner->fakes();
        // The signed-in-again case is shown without a device entry, as its caption says; the other
        // links get this Mac as their device.
        if (link.kind != Kind::signInAgain) {
            fakes.feed.setThisDevice(thisMac());
        }
        fakes.feed.setLink(link);
        auto* pill = new ConnectionPill(fakes.feed);
        pill->dot()->setPulseProgress(0.5);
        owner->sheet()->add(QLatin1String(caption), pill);
    }
    return owner;
}

} // namespace

bool renderHomeSheets(const QString& folder, const QString& lookName, QTextStream& log) {
    const NamedSheet sheets[] = {
        {"connection-pill", pillSheet},
        {"assistant-cards", assistantCardsSheet},
    };
    const bool sheetsWritten = renderNamedSheets(sheets, folder, lookName, log);
    // The sheets are written first and their result kept, and the windows come before it in the
    // condition. A failed sheet therefore does not stop the windows from being rendered.
    return renderHomeWindows(folder, lookName, log) && sheetsWritten;
}

} // namespace tolm::gallery
