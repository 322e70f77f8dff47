#pragma once

#include "TolmCore/ConnectorLocalState.h"
#include "TolmCore/MacDevice.h"
#include "TolmMac/App/AppRelease.h"
#include "TolmMac/App/Notice.h"
#include "TolmMac/Auth/AuthUser.h"
#include "TolmMac/Connector/AssistantInstall.h"

#include <QObject>

#include <optional>

namespace tolm {

// What the settings page reads and changes of the application; each slice announces its own change. The
// service, the version and the computer's name stay as they are while the program runs.
// This Mac's link and setup progress come through the home feed the page shares with the setup checklist.
class SettingsModel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual std::optional<AuthUser> user() const = 0;
    virtual bool production() const = 0;
    virtual std::optional<MacDevice> thisDevice() const = 0;
    // The name this computer goes by on the network; empty when there is none.
    virtual QString computerName() const = 0;
    // The connector's files on this Mac.
    virtual ConnectorLocalState local() const = 0;
    virtual bool automaticConnectorUpdates() const = 0;
    virtual void setAutomaticConnectorUpdates(bool value) = 0;
    virtual bool quibRunsWithoutAsking() const = 0;
    // Keeps the former value and raises a notice when the connector's preference cannot be written.
    virtual void setQuibRunsWithoutAsking(bool value) = 0;
    virtual AssistantInstalls installs() const = 0;
    // Looks for the assistants on this Mac again, at once.
    virtual void checkAssistantsAgain() = 0;
    // Whether the desktop opens Tolm when the user logs in, as the desktop holds it now.
    virtual bool opensAtLogin() const = 0;
    // A change the desktop refuses leaves the entry as it was and raises a notice.
    virtual void setOpensAtLogin(bool on) = 0;
    virtual QString version() const = 0;
    virtual std::optional<AppRelease> update() const = 0;

    // Each runs on its own; failures come back as the model's notice or the setup's error.
    virtual void signOut() = 0;
    virtual void setThisMacEnabled(bool enabled) = 0;
    virtual void startConnector() = 0;
    virtual void stopConnector() = 0;
    virtual void restartConnectorForUpdate() = 0;
    virtual void connectThisMac() = 0;
    virtual void removeDevice(const MacDevice& device) = 0;
    virtual void openNotificationSettings() = 0;
    virtual void openDownloadPage() = 0;
    virtual void showNotice(Notice::Tone tone, const QString& text) = 0;

Q_SIGNALS:
    void userChanged();
    void thisDeviceChanged();
    void localChanged();
    void automaticConnectorUpdatesChanged();
    void quibRunsWithoutAskingChanged();
    void installsChanged();
    void updateChanged();
};

} // namespace tolm
