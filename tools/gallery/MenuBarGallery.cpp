#include "MenuBarGallery.h"

#include "GallerySheet.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Shell/MenuBarPanel.h"
#include "TolmMac/UI/Shell/MenuBarPopup.h"
#include "testsupport/UI/Home/FakeHomeModels.h"
#include "testsupport/UI/Shell/FakeMenuBarAwake.h"
#include "testsupport/UI/Shell/RecordingMenuBarCommands.h"

#include <QApplication>
#include <QVBoxLayout>

#include <deque>

namespace tolm::gallery {

namespace {

using Kind = LinkState::Kind;

struct PanelFakes {
    FakeHomeFeed feed;
    testing::FakeMenuBarAwake awake;
    testing::RecordingMenuBarCommands commands;
};

// A sheet that owns the models its panels are built over.
class PanelSheet final : public QWidget {
public:
    PanelSheet()
        : m_sheet(new Sheet(QStringLiteral("Menu-bar panel"), 4)) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_sheet);
    }

    PanelFakes& fakes() {
        PanelFakes& made = m_fakes.emplace_back();
        made.awake.current.acknowledgedSafety = true;
        return made;
    }
    // The panel in the popup's hairline frame, at the top of its column.
    void add(const char* caption, PanelFakes& fakes) {
        auto* column = new QWidget;
        auto* columnLayout = new QVBoxLayout(column);
        columnLayout->setContentsMargins(0, 0, 0, 0);
        auto* frame = new QWidget(column);
        frame->setAutoFillBackground(true);
        QPalette colors = frame->palette();
        colors.setColor(QPalette::Window, Theme::strongLine());
        frame->setPalette(colors);
        auto* frameLayout = new QVBoxLayout(frame);
        frameLayout->setContentsMargins(1, 1, 1, 1);
        frameLayout->addWidget(new MenuBarPanel(fakes.feed, fakes.awake, fakes.commands, frame));
        columnLayout->addWidget(frame, 0, Qt::AlignLeft);
        columnLayout->addStretch(1);
        m_sheet->add(QLatin1String(caption), column);
    }

private:
    Sheet* m_sheet;
    std::deque<PanelFakes> m_fakes;
};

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

std::unique_ptr<QWidget> panelSheet() {
    auto owner = std::make_unique<PanelSheet>();
    PanelFakes& busy = owner->fakes();
    fillBusy(busy);
    owner->add("connected, timed hold, two waiting, three working", busy);

    PanelFakes& calm = owner->fakes();
    owner->add("connected, lid-closed mode off, nothing going on", calm);

    PanelFakes& waiting = owner->fakes();
    waiting.feed.setLink(LinkState::waitingForApproval(QStringLiteral("4821")));
    waiting.awake.current.mode = AwakeMode::whileTasksRun;
    waiting.awake.planned =
        AwakePlanState::waiting(QStringLiteral("Waiting for Claude or Codex to start working."));
    waiting.feed.setThisMacSessions({migration()});
    owner->add("waiting for approval, mode waits for tasks", waiting);

    PanelFakes& signedOut = owner->fakes();
    signedOut.feed.setUser(false, std::nullopt);
    signedOut.feed.setLink(LinkState::of(Kind::stopped));
    owner->add("signed out, connector stopped", signedOut);
    return owner;
}

} // namespace

bool renderMenuBarSheets(const QString& folder, const QString& lookName, QTextStream& log) {
    std::unique_ptr<QWidget> sheet = panelSheet();
    sheet->show();
    sheet->adjustSize();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    if (QWidget* focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
    return save(*sheet, QStringLiteral("%1/menu-bar-panel-%2.png").arg(folder, lookName), log);
}

int showMenuBarPopup() {
    PanelFakes busy;
    busy.awake.current.acknowledgedSafety = true;
    fillBusy(busy);
    MenuBarPopup popup(new MenuBarPanel(busy.feed, busy.awake, busy.commands));
    popup.popUp(QRect());
    QApplication::setQuitOnLastWindowClosed(true);
    return QApplication::exec();
}

} // namespace tolm::gallery
