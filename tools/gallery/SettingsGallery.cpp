#include "SettingsGallery.h"

#include "GalleryHelpers.h"
#include "GallerySheet.h"
#include "Platform/LaunchAtLogin.h"
#include "TolmMac/UI/Settings/ProfilePage.h"
#include "TolmMac/UI/Settings/SettingsPage.h"
#include "testsupport/UI/Home/FakeHomeModels.h"
#include "testsupport/UI/Settings/FakeProfileFeed.h"
#include "testsupport/UI/Settings/FakeSettingsModel.h"

#include <QCoreApplication>

#include <functional>
#include <memory>

namespace tolm::gallery {

namespace {

QWidget* framed(QWidget* page, const QSize& size) {
    page->setFixedSize(size);
    return page;
}

MacDevice sampleMac(const QString& id, const QString& name, bool connected, bool pending = false) {
    MacDevice device;
    device.id = id;
    device.name = name;
    device.connected = connected;
    device.pendingApproval = pending;
    return device;
}

std::unique_ptr<QWidget> profilePageSheet() {
    auto sheet = std::make_unique<Sheet>(QStringLiteral("Profile page"), 2);

    auto* busy = new FakeProfileFeed(sheet.get());
    busy->setUser(AuthUser{QStringLiteral("u1"), QStringLiteral("ada@example.com"),
                           QStringLiteral("Ada Lovelace"), std::nullopt});
    LocalStats stats;
    stats.tasksSent = 1284;
    stats.approvalsAnswered = 312;
    stats.awakeSeconds = 5400;
    stats.activeDays = {QStringLiteral("2026-12-01"), QStringLiteral("2026-12-02"),
                        QStringLiteral("2026-12-03"), QStringLiteral("2026-12-04"),
                        QStringLiteral("2026-12-16"), QStringLiteral("2026-12-17")};
    busy->setStats(stats);
    busy->setThisDeviceId(QStringLiteral("m1"));
    busy->setDevices({sampleMac(QStringLiteral("m1"), QStringLiteral("Ada's MacBook Pro"), true),
                      sampleMac(QStringLiteral("m2"), QStringLiteral("Studio"), true, true),
                      sampleMac(QStringLiteral("m3"), QStringLiteral("Office iMac"), false)});
    sheet->add(QStringLiteral("signed in, three Macs"), framed(new ProfilePage(*busy), QSize(900, 720)));

    auto* empty = new FakeProfileFeed(sheet.get());
    sheet->add(QStringLiteral("nobody signed in, no Macs"), framed(new ProfilePage(*empty), QSize(900, 720)));
    return sheet;
}

class SampleLoginItem final : public LaunchAtLogin {
public:
    bool isEnabled() const override { return true; }
    void set(bool) override {}
};

AssistantInstall found(const QString& executable, std::optional<QString> bundledIn = std::nullopt) {
    AssistantInstall install;
    install.executable = executable;
    install.bundledIn = std::move(bundledIn);
    return install;
}

std::unique_ptr<QWidget> settingsPageSheet() {
    auto sheet = std::make_unique<Sheet>(QStringLiteral("Settings page"), 3);
    static SampleLoginItem loginItem;
    const QSize size(820, 1640);

    auto* linked = new FakeSettingsModel(sheet.get());
    auto* connected = new FakeHomeFeed;
    connected->setParent(sheet.get());
    linked->setUser(AuthUser{QStringLiteral("u1"), QStringLiteral("ada@example.com"), QStringLiteral("Ada"),
                             std::nullopt});
    linked->setDevice(sampleMac(QStringLiteral("m1"), QStringLiteral("Ada's MacBook Pro"), true));
    ConnectorLocalState installed;
    installed.installed = true;
    installed.installedVersion = QStringLiteral("0.9.3");
    linked->setLocal(installed);
    linked->setInstalls({{AssistantProvider::claude, found(QStringLiteral("/usr/local/bin/claude"))},
                         {AssistantProvider::codex, found(QStringLiteral("/Applications/ChatGPT.app/codex"),
                                                          QStringLiteral("ChatGPT"))}});
    AppRelease release;
    release.version = QStringLiteral("1.5.0");
    linked->setUpdate(release);
    sheet->add(QStringLiteral("connected, update offered"),
               framed(new SettingsPage(*linked, *connected, loginItem), size));

    auto* failing = new FakeSettingsModel(sheet.get());
    auto* stopped = new FakeHomeFeed;
    stopped->setParent(sheet.get());
    failing->setUser(linked->user());
    failing->setDevice(sampleMac(QStringLiteral("m1"), QStringLiteral("Ada's MacBook Pro"), false));
    ConnectorLocalState broken = installed;
    broken.status = ConnectorStatusFile{};
    broken.status->lastError = QStringLiteral("The connector could not reach Tolm.");
    failing->setLocal(broken);
    stopped->setLink(LinkState::of(LinkState::Kind::stopped));
    SetupProgress restart;
    restart.reached = {ConnectorSetupStage::download, ConnectorSetupStage::inspect,
                       ConnectorSetupStage::verifyPackage};
    restart.current = ConnectorSetupStage::install;
    restart.error = QStringLiteral("A task is running. Restart the connector to finish the update.");
    restart.errorCode = SettingsPage::updateRequiresRestart;
    stopped->setSetup(restart);
    sheet->add(QStringLiteral("stopped, update waits for a restart"),
               framed(new SettingsPage(*failing, *stopped, loginItem), size));

    auto* nobody = new FakeSettingsModel(sheet.get());
    auto* settingUp = new FakeHomeFeed;
    settingUp->setParent(sheet.get());
    nobody->setProduction(false);
    settingUp->setLink(LinkState::of(LinkState::Kind::notInstalled));
    SetupProgress running;
    running.running = true;
    running.reached = {ConnectorSetupStage::download, ConnectorSetupStage::inspect};
    running.current = ConnectorSetupStage::verifyPackage;
    settingUp->setSetup(running);
    sheet->add(QStringLiteral("development, no device, setting up"),
               framed(new SettingsPage(*nobody, *settingUp, loginItem), size));
    return sheet;
}

} // namespace

bool renderSettingsSheets(const QString& folder, const QString& lookName, QTextStream& log) {
    const NamedSheet sheets[] = {
        {"profile-page", profilePageSheet},
        {"settings-page", settingsPageSheet},
    };
    return renderNamedSheets(sheets, folder, lookName, log);
}

} // namespace tolm::gallery
