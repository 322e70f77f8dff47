#pragma once

#include "TolmMac/UI/Settings/SettingsModel.h"

#include <QList>
#include <QStringList>

namespace tolm {

// A settings model set by hand, recording the page's calls, for tests and the gallery.
class FakeSettingsModel final : public SettingsModel {
    Q_OBJECT

public:
    using SettingsModel::SettingsModel;

    std::optional<AuthUser> user() const override { return m_user; }
    bool production() const override { return m_production; }
    std::optional<MacDevice> thisDevice() const override { return m_device; }
    QString computerName() const override { return m_computerName; }
    ConnectorLocalState local() const override { return m_local; }
    bool automaticConnectorUpdates() const override { return m_automaticUpdates; }
    void setAutomaticConnectorUpdates(bool value) override;
    bool quibRunsWithoutAsking() const override { return m_quib; }
    void setQuibRunsWithoutAsking(bool value) override;
    AssistantInstalls installs() const override { return m_installs; }
    // Takes what `detected` holds, as a fresh detection would.
    void checkAssistantsAgain() override;
    bool opensAtLogin() const override { return desktopOpensAtLogin; }
    // Records the change; the desktop takes it unless `loginChangeTaken` is off.
    void setOpensAtLogin(bool on) override;
    QString version() const override { return m_version; }
    std::optional<AppRelease> update() const override { return m_update; }

    void signOut() override { ++signOuts; }
    void setThisMacEnabled(bool enabled) override { enabledCalls.append(enabled); }
    void startConnector() override { calls.append(QStringLiteral("startConnector")); }
    void stopConnector() override { calls.append(QStringLiteral("stopConnector")); }
    void restartConnectorForUpdate() override { calls.append(QStringLiteral("restartConnectorForUpdate")); }
    void connectThisMac() override { calls.append(QStringLiteral("connectThisMac")); }
    void removeDevice(const MacDevice& device) override {
        calls.append(QStringLiteral("remove ") + device.id);
    }
    void openNotificationSettings() override { calls.append(QStringLiteral("openNotificationSettings")); }
    void openDownloadPage() override { calls.append(QStringLiteral("openDownloadPage")); }
    void showNotice(Notice::Tone tone, const QString& text) override { notices.append({tone, text}); }

    // Fixed while the program runs, so they announce nothing: set them before the page opens.
    void setProduction(bool production);
    void setComputerName(const QString& name);
    void setVersion(const QString& version);
    void setUser(const std::optional<AuthUser>& user);
    void setDevice(const std::optional<MacDevice>& device);
    void setLocal(const ConnectorLocalState& local);
    void setInstalls(const AssistantInstalls& installs);
    void setUpdate(const std::optional<AppRelease>& update);
    // When set, writing the run preference fails as the connector's file would.
    bool quibWriteFails = false;

    // What the desktop holds for the login item, and whether it takes the page's next change.
    bool desktopOpensAtLogin = false;
    bool loginChangeTaken = true;
    QList<bool> openAtLoginCalls;
    AssistantInstalls detected;
    QList<bool> enabledCalls;
    // One line per other action: "startConnector", "remove <device id>", "openDownloadPage", ...
    QStringList calls;
    int signOuts = 0;
    QList<std::pair<Notice::Tone, QString>> notices;

private:
    std::optional<AuthUser> m_user;
    bool m_production = true;
    std::optional<MacDevice> m_device;
    QString m_computerName = QStringLiteral("Ada's MacBook Pro");
    ConnectorLocalState m_local = ConnectorLocalState::empty();
    bool m_automaticUpdates = true;
    AssistantInstalls m_installs;
    bool m_quib = false;
    QString m_version = QStringLiteral("1.4.2");
    std::optional<AppRelease> m_update;
};

} // namespace tolm
