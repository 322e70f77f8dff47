#include "ShellGallery.h"

#include "TolmCore/SystemClock.h"
#include "TolmMac/App/AppPage.h"
#include "TolmMac/UI/Shell/IconRail.h"
#include "TolmMac/UI/Shell/MainWindow.h"
#include "TolmMac/UI/Shell/ProfileRailButton.h"
#include "TolmMac/UI/Shell/RootView.h"
#include "testsupport/UI/Shell/FakeShellModel.h"
#include "testsupport/UI/Shell/FakeShellPages.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

#include <functional>

namespace tolm::gallery {

namespace {

AuthUser galleryUser() {
    return AuthUser{QStringLiteral("user-1"), QStringLiteral("ada@example.com"),
                    QStringLiteral("Ada Lovelace"), std::nullopt};
}

bool write(const QPixmap& pixmap, const QString& path, QTextStream& log) {
    if (!pixmap.save(path)) {
        log << "cannot write " << path << "\n";
        return false;
    }
    log << path << "\n";
    return true;
}

QPixmap grabWindow(QWidget& window) {
    window.show();
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::processEvents();
    }
    QPixmap pixmap(window.size());
    pixmap.fill(Qt::transparent);
    window.render(&pixmap);
    return pixmap;
}

MacSession sampleSession(const QString& id, const QString& title, const QString& cwd,
                         AssistantProvider provider, MacSessionState state) {
    MacSession session;
    session.id = id;
    session.deviceId = QStringLiteral("mac1");
    session.provider = provider;
    session.title = title;
    session.cwd = cwd;
    session.state = state;
    session.connected = true;
    return session;
}

// What the built pages show in the window's sheets: a few sessions with one waiting decision, the usage
// figures and this Mac connected.
void fillPages(FakeShellPages& pages) {
    const QList<MacSession> sessions = {
        sampleSession(QStringLiteral("s1"), QStringLiteral("Fix the flaky login test"),
                      QStringLiteral("/Users/ada/Projects/tolm-web"), AssistantProvider::claude,
                      MacSessionState::busy),
        sampleSession(QStringLiteral("s2"), QStringLiteral("Write the release notes"),
                      QStringLiteral("/Users/ada/Projects/tolm-web"), AssistantProvider::codex,
                      MacSessionState::ready),
        sampleSession(QStringLiteral("s3"), QStringLiteral("Profile the snapshot decoder"),
                      QStringLiteral("/Users/ada/Projects/tolm-core"), AssistantProvider::claude,
                      MacSessionState::ready),
    };
    pages.sessions.home = QStringLiteral("/Users/ada");
    pages.sessions.sessions.setSessions(sessions);
    pages.sessions.sessions.setThisDeviceId(QStringLiteral("mac1"));
    TerminalDecision decision;
    decision.id = QStringLiteral("d1");
    decision.kind = TerminalDecision::Kind::command;
    decision.title = QStringLiteral("Run npm test?");
    decision.command = QStringLiteral("npm test -- --runInBand");
    decision.choices = QList<TerminalDecision::Choice>{{QStringLiteral("deny"), QStringLiteral("Deny")},
                                                       {QStringLiteral("allow"), QStringLiteral("Allow")}};
    pages.sessions.decisions.setPendingDecisions(
        {PendingDecision{sessions.at(0).deviceId, sessions.at(0).provider, sessions.at(0).id, decision}});
    pages.sessions.sessions.setOpenSessionKey(sessions.at(0).conversationKey());

    MacDevice mac;
    mac.id = QStringLiteral("mac1");
    mac.name = QStringLiteral("Ada's MacBook Pro");
    mac.connected = true;
    pages.profile.setUser(galleryUser());
    LocalStats stats;
    stats.tasksSent = 214;
    stats.approvalsAnswered = 58;
    stats.awakeSeconds = 7200;
    pages.profile.setStats(stats);
    pages.profile.setDevices({mac});
    pages.profile.setThisDeviceId(mac.id);

    pages.setup.setThisDevice(mac);
    pages.chat.setThreads(
        {testing::chatThread(QStringLiteral("c1"), QStringLiteral("Trip to the coast"), true),
         testing::chatThread(QStringLiteral("c2"), QStringLiteral("Release notes for 1.4"))});

    pages.settings.setUser(galleryUser());
    pages.settings.setDevice(mac);
    ConnectorLocalState local;
    local.installed = true;
    local.installedVersion = QStringLiteral("0.9.3");
    pages.settings.setLocal(local);
    AssistantInstall claude;
    claude.executable = QStringLiteral("/usr/local/bin/claude");
    pages.settings.setInstalls({{AssistantProvider::claude, claude}});
    pages.loginItem.enabled = true;
}

} // namespace

bool renderShellSheets(const QString& folder, const QString& lookName, QTextStream& log) {
    struct State {
        const char* name;
        std::function<void(FakeShellModel&)> set;
    };
    const QList<State> states = {
        {"splash", [](FakeShellModel&) {}},
        {"restoring", [](FakeShellModel& model) { model.setLaunchSplashFinished(true); }},
        {"onboarding",
         [](FakeShellModel& model) {
             model.setLaunchSplashFinished(true);
             model.setAccountLoading(false);
         }},
        {"signed-out",
         [](FakeShellModel& model) {
             model.setLaunchSplashFinished(true);
             model.setAccountLoading(false);
             model.setNotice(
                 Notice::make(Notice::Tone::warning, QStringLiteral("You were signed out of Tolm.")));
         }},
        {"home",
         [](FakeShellModel& model) {
             model.showShell(galleryUser());
             model.setPendingDecisionCount(3);
             model.setUpdateOffered(true);
             model.setNotice(Notice::make(Notice::Tone::info, QStringLiteral("Tolm 1.4.0 is available.")));
         }},
        {"sessions-awake",
         [](FakeShellModel& model) {
             model.showShell(galleryUser());
             model.setPage(AppPage::sessions);
             model.setPendingDecisionCount(12);
             model.setAwakeHolding(true);
         }},
        {"profile",
         [](FakeShellModel& model) {
             model.showShell(galleryUser());
             model.setPage(AppPage::profile);
         }},
        {"settings",
         [](FakeShellModel& model) {
             model.showShell(galleryUser());
             model.setPage(AppPage::settings);
         }},
    };
    bool ok = true;
    for (const State& state : states) {
        FakeShellModel model;
        FakeShellPages pages;
        fillPages(pages);
        pages.account = &model;
        SystemClock& clock = SystemClock::shared();
        state.set(model);
        MainWindow window(model, pages, clock, clock);
        window.resize(MainWindow::defaultWidth, MainWindow::defaultHeight);
        const QPixmap picture = grabWindow(window);
        ok = write(picture,
                   QStringLiteral("%1/shell-%2-%3.png").arg(folder, QLatin1String(state.name), lookName),
                   log) &&
             ok;
        window.hide();
    }

    // The account menu beside the rail, as it opens from the profile picture.
    FakeShellModel model;
    FakeShellPages pages;
    fillPages(pages);
    SystemClock& clock = SystemClock::shared();
    model.showShell(galleryUser());
    model.setAwakeHolding(true);
    MainWindow window(model, pages, clock, clock);
    QPixmap base = grabWindow(window);
    ProfileRailButton* profile = window.rootView()->shell()->rail()->profileButton();
    std::unique_ptr<QMenu> menu(profile->accountMenu(nullptr));
    menu->adjustSize();
    const QPixmap menuPicture = menu->grab();
    QPainter painter(&base);
    const QPoint at =
        profile->mapTo(&window, QPoint(profile->width() + 4, profile->height() - menuPicture.height()));
    painter.drawPixmap(at, menuPicture);
    painter.end();
    ok = write(base, QStringLiteral("%1/shell-account-menu-%2.png").arg(folder, lookName), log) && ok;
    window.hide();
    return ok;
}

int showShellWindow(const QString& page, QTextStream& log) {
    const std::optional<AppPage> shown = AppPages::fromRawValue(page);
    if (!shown) {
        log << "no page named " << page << "\n";
        return 2;
    }
    FakeShellModel model;
    FakeShellPages pages;
    fillPages(pages);
    model.showShell(galleryUser());
    model.setPage(*shown);
    SystemClock& clock = SystemClock::shared();
    MainWindow window(model, pages, clock, clock);
    window.resize(MainWindow::defaultWidth, MainWindow::defaultHeight);
    window.show();
    QApplication::setQuitOnLastWindowClosed(true);
    return QApplication::exec();
}

} // namespace tolm::gallery
