#pragma once

#include "TolmMac/UI/Settings/SettingsModel.h"

#include <QUrl>

#include <functional>

namespace tolm {

class AppModel;

// The settings page's view of the application model; actions are started and not awaited. The download page
// opens through the given function, the desktop's notification settings through the application's opener.
class AppModelSettings final : public SettingsModel {
    Q_OBJECT

public:
    using OpenUrl = std::function<void(const QUrl&)>;

    AppModelSettings(AppModel& model, OpenUrl openUrl, QObject* parent = nullptr);

    std::optional<AuthUser> user() const override;
    bool production() const override;
    std::optional<MacDevice> thisDevice() const override;
    QString computerName() const override;
    ConnectorLocalState local() const override;
    bool automaticConnectorUpdates() const override;
    void setAutomaticConnectorUpdates(bool value) override;
    bool quibRunsWithoutAsking() const override;
    void setQuibRunsWithoutAsking(bool value) override;
    AssistantInstalls installs() const override;
    void checkAssistantsAgain() override;
    bool opensAtLogin() const override;
    void setOpensAtLogin(bool on) override;
    QString version() const override;
    std::optional<AppRelease> update() const override;

    void signOut() override;
    void setThisMacEnabled(bool enabled) override;
    void startConnector() override;
    void stopConnector() override;
    void restartConnectorForUpdate() override;
    void connectThisMac() override;
    void removeDevice(const MacDevice& device) override;
    void openNotificationSettings() override;
    void openDownloadPage() override;
    void showNotice(Notice::Tone tone, const QString& text) override;

private:
    AppModel& m_model;
    OpenUrl m_openUrl;
};

} // namespace tolm
