#include "SettingsGallery.h"

#include "GallerySheet.h"
#include "Platform/LaunchAtLogin.h"
#include "TolmMac/UI/Settings/ProfilePage.h"
#include "TolmMac/UI/Settings/SettingsPage.h"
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

std::unique_ptr<QWidget> settingsPageSheet() {
    auto sheet = std::make_unique<Sheet>(QStringLiteral("Settings page"), 2);
    static SampleLoginItem loginItem;

    auto* linked = new FakeSettingsModel(sheet.get());
    linked->setUser(AuthUser{QStringLiteral("u1"), QStringLiteral("ada@example.com"), QStringLiteral("Ada"),
                             std::nullopt});
    linked->setDevice(sampleMac(QStringLiteral("m1"), QStringLiteral("Ada's MacBook Pro"), true));
    AppRelease release;
    release.version = QStringLiteral("1.5.0");
    linked->setUpdate(release);
    sheet->add(QStringLiteral("signed in, update offered"),
               framed(new SettingsPage(*linked, loginItem), QSize(820, 820)));

    auto* nobody = new FakeSettingsModel(sheet.get());
    nobody->setProduction(false);
    sheet->add(QStringLiteral("development, no device"),
               framed(new SettingsPage(*nobody, loginItem), QSize(820, 820)));
    return sheet;
}

} // namespace

bool renderSettingsSheets(const QString& folder, const QString& lookName, QTextStream& log) {
    const std::pair<const char*, std::function<std::unique_ptr<QWidget>()>> sheets[] = {
        {"profile-page", profilePageSheet},
        {"settings-page", settingsPageSheet},
    };
    bool ok = true;
    for (const auto& [sheetName, make] : sheets) {
        std::unique_ptr<QWidget> sheet = make();
        sheet->show();
        sheet->adjustSize();
        QCoreApplication::processEvents();
        ok = save(*sheet, QStringLiteral("%1/%2-%3.png").arg(folder, QLatin1String(sheetName), lookName),
                  log) &&
             ok;
    }
    return ok;
}

} // namespace tolm::gallery
