/*
 * Generates one account's sessions, decisions, folders and chats and puts them into the separate
 * fake models behind the window. A fact that several models show is written to each of them from
 * the same local value, which keeps the parts consistent. fill() writes the whole sample; agree()
 * runs after a caller has changed some models and carries their current values over to the ones
 * that repeat them. The session, folder and decision generators work from loop indexes alone, so
 * their content is the same on each run.
 */
#include "testsupport/UI/Shell/SampleWindowContent.h"

#include "testsupport/UI/Shell/FakeShellModel.h"
#include "testsupport/UI/Shell/FakeShellPages.h"

namespace tolm::SampleWindowContent {

namespace {

// Ties the data together: sessions carry it as deviceId, the sample device as its id, and
// decisions take it from their session.
const QString thisMac = QStringLiteral("mac1");

AuthUser sampleUser() {
    return AuthUser{QStringLiteral("user-1"), QStringLiteral("ada@example.com"),
                    QStringLiteral("Ada Lovelace"), std::nullopt};
}

MacSession sampleSession(int index, const QString& title, const QString& cwd, AssistantProvider provider,
                         MacSessionState state) {
    MacSession session;
    session.id = QStringLiteral("s%1").arg(index);
    session.deviceId = thisMac;
    session.provider = provider;
    session.title = title;
    session.cwd = cwd;
    session.state = state;
    session.connected = true;
    return session;
}

QList<MacSession> fewSessions() {
    return {
        sampleSession(1, QStringLiteral("Fix the flaky login test"),
                      QStringLiteral("/Users/ada/Projects/tolm-web"), AssistantProvider::claude,
                      MacSessionState::busy),
        sampleSession(2, QStringLiteral("Write the release notes"),
                      QStringLiteral("/Users/ada/Projects/tolm-web"), AssistantProvider::codex,
                      MacSessionState::ready),
        sampleSession(3, QStringLiteral("Profile the snapshot decoder"),
                      QStringLiteral("/Users/ada/Projects/tolm-core"), AssistantProvider::claude,
                      MacSessionState::ready),
    };
}

// Entries 4, 8, 12 and 16 get the long path. Numbers start at 1 but list positions at 0, so
// folders.at(3) is number 4.
QStringList manyFolders() {
    QStringList folders;
    for (int index = 1; index <= 16; ++index) {
        folders << (index % 4 == 0 ? QStringLiteral("/Users/ada/Projects/clients/northwind-logistics/"
                                                    "warehouse-inventory-reconciliation-service-%1")
                                         .arg(index)
                                   : QStringLiteral("/Users/ada/Projects/project-%1").arg(index));
    }
    return folders;
}

// Spreads 30 sessions over 16 folders by index % 16: session 1 takes folders.at(1), which is
// project-2, session 16 wraps to folders.at(0), and session 17 lands in project-2 again. Each
// folder therefore has at least one session.
QList<MacSession> manySessions() {
    const QStringList folders = manyFolders();
    // Picked by index % 4, so the array must keep four entries. Sessions 4, 8 and so on up to 28
    // are busy, 3, 7 and so on up to 27 are offline, and the other 16 are ready.
    const MacSessionState states[] = {MacSessionState::busy, MacSessionState::ready, MacSessionState::ready,
                                      MacSessionState::offline};
    QList<MacSession> sessions;
    for (int index = 1; index <= 30; ++index) {
        const QString title =
            index % 5 == 0 ? QStringLiteral("Migrate the billing reports from the nightly batch job to the "
                                            "streaming pipeline and keep the totals identical (%1)")
                                 .arg(index)
                           : QStringLiteral("Session %1: tidy the build scripts").arg(index);
        sessions << sampleSession(index, title, folders.at(index % folders.size()),
                                  index % 3 == 0 ? AssistantProvider::codex : AssistantProvider::claude,
                                  states[index % 4]);
    }
    return sessions;
}

// The index only numbers the decision; device, provider and session id come from the session, so
// that the two match.
PendingDecision decisionFor(const MacSession& session, int index, const QString& title) {
    TerminalDecision decision;
    decision.id = QStringLiteral("d%1").arg(index);
    decision.kind = TerminalDecision::Kind::command;
    decision.title = title;
    decision.command = QStringLiteral("npm test -- --runInBand");
    decision.choices = QList<TerminalDecision::Choice>{{QStringLiteral("deny"), QStringLiteral("Deny")},
                                                       {QStringLiteral("allow"), QStringLiteral("Allow")}};
    return PendingDecision{session.deviceId, session.provider, session.id, decision};
}

// Deals decisions out to the sessions in turn, wrapping round when count is larger than the list,
// which must not be empty unless count is 0. With 12 decisions and 30 sessions, d1 to d12 go to s1
// to s12, and positions 3, 7 and 11 (d4, d8 and d12) get the long title.
QList<PendingDecision> decisionsFor(const QList<MacSession>& sessions, int count) {
    QList<PendingDecision> decisions;
    for (int index = 0; index < count; ++index) {
        const QString title = index % 4 == 3
                                  ? QStringLiteral("Allow writing to the shared configuration file "
                                                   "that every service on this Mac reads at start?")
                                  : QStringLiteral("Run npm test in package %1?").arg(index + 1);
        decisions << decisionFor(sessions.at(index % sessions.size()), index + 1, title);
    }
    return decisions;
}

// Groups sessions by exact cwd in order of first appearance, then marks the saved folders, adding
// an empty project for a folder without sessions. The few sessions give two projects: tolm-web
// with s1 and s2, and tolm-core with s3.
QList<ProjectSummary> projectsOf(const QList<MacSession>& sessions, const QStringList& savedFolders) {
    QList<ProjectSummary> projects;
    // Returns a reference into the list, and a later append may move the elements, so use it at
    // once and do not keep it across calls.
    const auto find = [&projects](const QString& path) -> ProjectSummary& {
        for (ProjectSummary& project : projects) {
            if (project.path == path) {
                return project;
            }
        }
        projects.append(ProjectSummary{path, {}, false});
        return projects.last();
    };
    for (const MacSession& session : sessions) {
        find(session.cwd).sessions.append(session);
    }
    for (const QString& folder : savedFolders) {
        find(folder).saved = true;
    }
    return projects;
}

} // namespace

// Overwrites only what it names; other state a caller set earlier, such as recorded actions,
// stays.
void fill(FakeShellModel& model, FakeShellPages& pages, Amount amount) {
    const bool many = amount == Amount::many;
    const QList<MacSession> sessions = many ? manySessions() : fewSessions();
    const QList<PendingDecision> decisions = decisionsFor(sessions, many ? 12 : 1);

    MacDevice mac;
    mac.id = thisMac;
    mac.name =
        many ? QStringLiteral("Ada Lovelace's MacBook Pro (16-inch, 2023) in the Analytical Engine Studio")
             : QStringLiteral("Ada's MacBook Pro");
    mac.connected = true;
    mac.transportConnected = true;

    pages.sessions.home = QStringLiteral("/Users/ada");
    pages.sessions.sessions.setSessions(sessions);
    pages.sessions.sessions.setThisDeviceId(thisMac);
    pages.sessions.decisions.setPendingDecisions(decisions);
    // Opens s1, the session that the first decision belongs to. Both amounts yield at least three
    // sessions, so first() has an element.
    pages.sessions.sessions.setOpenSessionKey(sessions.first().conversationKey());

    pages.projects.home = QStringLiteral("/Users/ada");
    // With many, each saved folder already has a session, so saving marks the 16 projects and adds
    // none.
    pages.projects.feed.setProjects(projectsOf(sessions, many ? manyFolders() : QStringList{}));
    MacSnapshot snapshot;
    snapshot.devices = {mac};
    snapshot.sessions = sessions;
    pages.projects.feed.setSnapshot(snapshot);

    pages.setup.setThisDevice(mac);
    pages.setup.setUser(true, sampleUser().email);
    pages.setup.setPendingDecisions(decisions);
    // Needs no filter because each generated session is on thisMac; agree() does filter, since a
    // caller may have added others.
    pages.setup.setThisMacSessions(sessions);

    QList<TolmChatThread> threads = {
        testing::chatThread(QStringLiteral("c1"), QStringLiteral("Trip to the coast"), true),
        testing::chatThread(QStringLiteral("c2"), QStringLiteral("Why does my <table> collapse?"))};
    // Starts at 3 because c1 and c2 exist, which makes 30 chats in all; 4, 8 and so on up to 28
    // get the long title.
    if (many) {
        for (int index = 3; index <= 30; ++index) {
            threads << testing::chatThread(
                QStringLiteral("c%1").arg(index),
                index % 4 == 0
                    ? QStringLiteral("A long question about the release plan for the spring version "
                                     "of the companion application (%1)")
                          .arg(index)
                    : QStringLiteral("Chat %1").arg(index));
        }
    }
    pages.chat.setThreads(threads);
    // The search panel finds the chats the chat page lists.
    pages.search.threads = threads;
    pages.onboardingFlow.setSignedIn(true);

    pages.profile.setUser(sampleUser());
    LocalStats stats;
    stats.tasksSent = 214;
    stats.approvalsAnswered = 58;
    stats.awakeSeconds = 7200;
    pages.profile.setStats(stats);
    pages.profile.setDevices({mac});
    pages.profile.setThisDeviceId(mac.id);

    pages.settings.setUser(sampleUser());
    pages.settings.setDevice(mac);
    ConnectorLocalState local;
    local.installed = true;
    local.installedVersion = QStringLiteral("0.9.3");
    pages.settings.setLocal(local);
    AssistantInstall claude;
    claude.executable = QStringLiteral("/usr/local/bin/claude");
    pages.settings.setInstalls({{AssistantProvider::claude, claude}});
    // A plain field that emits nothing, so it must be set before the settings page reads it.
    pages.settings.desktopOpensAtLogin = true;

    // Kept awake for a set time: the lid-closed page, the home card and the menus all say so.
    AwakeSettings awake;
    awake.mode = AwakeMode::timed;
    awake.chosenDuration = 10800;
    awake.acknowledgedSafety = true;
    pages.awake.current = awake;
    pages.awake.isHolding = true;
    // With 10800 chosen and 9600 left, 1200 has already passed; the home card below must get the
    // same figure.
    pages.awake.left = 9600;
    pages.homeAwake.setSettings(awake);
    pages.homeAwake.setHolding(true);
    pages.homeAwake.setRemaining(9600);

    // Set before showShell(), whose signals may lead a slot to build a page that reads account.
    pages.account = &model;
    model.showShell(sampleUser());
    model.setPendingDecisionCount(int(decisions.size()));
    model.setAwakeHolding(true);
}

// Takes decisions, sessions and the awake state from the models behind their own pages and copies
// them outwards. The link goes the other way, from setup to the sessions page.
void agree(FakeShellModel& model, FakeShellPages& pages) {
    const QList<PendingDecision> decisions = pages.sessions.decisions.pendingDecisions();
    pages.setup.setPendingDecisions(decisions);
    model.setPendingDecisionCount(int(decisions.size()));
    const std::optional<QString> thisDevice = pages.sessions.sessions.thisDeviceId();
    QList<MacSession> onThisMac;
    for (const MacSession& session : pages.sessions.sessions.sessions()) {
        // Without a device id the optional is empty and equals no string, so the list stays empty.
        if (session.deviceId == thisDevice) {
            onThisMac.append(session);
        }
    }
    pages.setup.setThisMacSessions(onThisMac);
    // Any link state other than connected counts as not connected here.
    pages.sessions.sessions.setLinkConnected(pages.setup.link().kind == LinkState::Kind::connected);
    pages.homeAwake.setSettings(pages.awake.current);
    pages.homeAwake.setHolding(pages.awake.isHolding);
    pages.homeAwake.setRemaining(pages.awake.left);
    model.setAwakeHolding(pages.awake.isHolding);
}

} // namespace tolm::SampleWindowContent
