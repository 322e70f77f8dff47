/*
 * Saves pictures of the profile page and the settings page in the main window. Each named shot
 * carries a function that changes the fake models before the picture, and saveWindows writes the
 * shots in three groups: profile, settings states and the removal dialog. The dialog shot changes
 * no data; it clicks a button in the window instead. Every group is tried even when an earlier one
 * failed, and the result is true only if all of them succeeded.
 */
#include "SettingsGallery.h"

#include "TolmMac/UI/Settings/SettingsPage.h"
#include "TolmMac/UI/Shell/MainWindow.h"
#include "WindowShot.h"
#include "testsupport/UI/Home/FakeHomeModels.h"
#include "testsupport/UI/Settings/FakeProfileFeed.h"
#include "testsupport/UI/Settings/FakeSettingsModel.h"
#include "testsupport/UI/Shell/FakeShellModel.h"
#include "testsupport/UI/Shell/FakeShellPages.h"

#include <QAbstractButton>

#include <functional>
#include <memory>

namespace tolm::gallery {

namespace {

MacDevice sampleMac(const QString& id, const QString& name, bool connected, bool pending = false) {
    MacDevice device;
    device.id = id;
    device.name = name;
    device.connected = connected;
    device.pendingApproval = pending;
    return device;
}

// Leaving out the second argument means the program stands on its own; otherwise it names the app
// that contains it.
AssistantInstall found(const QString& executable, std::optional<QString> bundledIn = std::nullopt) {
    AssistantInstall install;
    install.executable = executable;
    install.bundledIn = std::move(bundledIn);
    return install;
}

NamedShot profileShot() {
    NamedShot named{"three-macs", {}};
    named.shot.page = AppPage::profile;
    named.shot.set = [](FakeShellModel&, FakeShellPages& pages) {
        LocalStats stats;
        stats.tasksSent = 1284;
        stats.approvalsAnswered = 312;
        // 5400 seconds is an hour and a half.
        stats.awakeSeconds = 5400;
        // Two runs of days, four in a row from the 1st and two from the 16th, with eleven days
        // between them, so a calendar or a streak has a gap to show.
        stats.activeDays = {QStringLiteral("2026-12-01"), QStringLiteral("2026-12-02"),
                            QStringLiteral("2026-12-03"), QStringLiteral("2026-12-04"),
                            QStringLiteral("2026-12-16"), QStringLiteral("2026-12-17")};
        pages.profile.setStats(stats);
        // Uses the same device the setup fake reports, so the list and the rest of the window
        // agree on this Mac; with none set, an empty device takes its place.
        const MacDevice mine = pages.setup.thisDevice().value_or(MacDevice{});
        // Besides this Mac, one is connected but waits for approval and one is not connected, so
        // the rows differ.
        pages.profile.setDevices({mine, sampleMac(QStringLiteral("m2"), QStringLiteral("Studio"), true, true),
                                  sampleMac(QStringLiteral("m3"), QStringLiteral("Office iMac"), false)});
    };
    return named;
}

NamedShot settingsShot(const char* name, std::function<void(FakeShellModel&, FakeShellPages&)> change) {
    NamedShot named{name, {}};
    named.shot.page = AppPage::settings;
    named.shot.set = std::move(change);
    return named;
}

bool renderSettingsWindows(const QString& folder, const QString& lookName, QTextStream& log) {
    const QList<NamedShot> profile = {profileShot()};
    bool ok = saveWindows(QStringLiteral("profile-page"), profile, folder, lookName, log);
    const QList<NamedShot> settings = {
        settingsShot(
            "update-offered",
            [](FakeShellModel& model, FakeShellPages& pages) {
                // One assistant is found as a program of its own and one inside another app, which
                // shows both ways an install can be described.
                pages.settings.setInstalls(
                    {{AssistantProvider::claude, found(QStringLiteral("/usr/local/bin/claude"))},
                     {AssistantProvider::codex,
                      found(QStringLiteral("/Applications/ChatGPT.app/codex"), QStringLiteral("ChatGPT"))}});
                AppRelease release;
                release.version = QStringLiteral("1.5.0");
                pages.settings.setUpdate(release);
                // The settings page and the shell model hold the offer separately, so both are
                // set; otherwise the window would offer the update in one place only.
                model.setUpdateOffered(true);
            }),
        settingsShot("update-waits-for-restart",
                     [](FakeShellModel&, FakeShellPages& pages) {
                         // Changes a copy and hands it back, so the device keeps its other details
                         // and only loses its connection.
                         MacDevice mac = pages.settings.thisDevice().value_or(MacDevice{});
                         mac.connected = false;
                         pages.settings.setDevice(mac);
                         ConnectorLocalState broken = pages.settings.local();
                         // A new status replaces the old one, which gives the next line a value to
                         // write into and leaves nothing from the sample behind.
                         broken.status = ConnectorStatusFile{};
                         broken.status->lastError = QStringLiteral("The connector could not reach Tolm.");
                         pages.settings.setLocal(broken);
                         pages.setup.setLink(LinkState::of(LinkState::Kind::stopped));
                         SetupProgress restart;
                         // Three stages are done and the fourth, install, is current, so the error
                         // belongs to the install step.
                         restart.reached = {ConnectorSetupStage::download, ConnectorSetupStage::inspect,
                                            ConnectorSetupStage::verifyPackage};
                         restart.current = ConnectorSetupStage::install;
                         restart.error =
                             QStringLiteral("A task is running. Restart the connector to finish the update.");
                         // Taken from SettingsPage rather than written out, so the shot keeps
                         // matching if the page's code changes.
                         restart.errorCode = SettingsPage::updateRequiresRestart;
                         pages.setup.setSetup(restart);
                     }),
        settingsShot("development-setting-up",
                     [](FakeShellModel&, FakeShellPages& pages) {
                         pages.settings.setProduction(false);
                         // The settings and setup fakes each hold this Mac, so it is removed from
                         // both here and below.
                         pages.settings.setDevice(std::nullopt);
                         pages.settings.setLocal(ConnectorLocalState{});
                         pages.setup.setThisDevice(std::nullopt);
                         pages.setup.setLink(LinkState::of(LinkState::Kind::notInstalled));
                         SetupProgress running;
                         running.running = true;
                         // Two stages are reached and the third is under way without an error, in
                         // contrast to the stopped setup above.
                         running.reached = {ConnectorSetupStage::download, ConnectorSetupStage::inspect};
                         running.current = ConnectorSetupStage::verifyPackage;
                         pages.setup.setSetup(running);
                     }),
    };
    // The new save comes first so that it is not skipped when the profile picture failed.
    ok = saveWindows(QStringLiteral("settings-page"), settings, folder, lookName, log) && ok;
    // The confirmation the page asks before this Mac leaves the account, over the window.
    WindowShot removal;
    removal.page = AppPage::settings;
    removal.arrange = [](MainWindow& window, FakeShellPages&) {
        // Opens the confirmation through the page's own button. If no button has this name, the
        // window is pictured without the dialog.
        if (auto* remove = window.findChild<QAbstractButton*>(QStringLiteral("removeThisMac"))) {
            remove->click();
        }
    };
    const QList<NamedShot> dialogs = {NamedShot{"remove-this-mac", removal}};
    return saveWindows(QStringLiteral("settings-page"), dialogs, folder, lookName, log) && ok;
}

} // namespace

bool renderSettingsSheets(const QString& folder, const QString& lookName, QTextStream& log) {
    return renderSettingsWindows(folder, lookName, log);
}

} // namespace tolm::gallery
