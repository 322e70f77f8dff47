/*
 * Stands between the settings page and the application model. Values are read from the model or
 * its services at each call, and the model's signals are passed on so that the page knows when to
 * read again. Simple settings are written at once, while account, device and connector actions
 * return tasks, which are started through runDetached. The caller gets no result from those and
 * sees their effect through later signals.
 */
#include "TolmMac/Wiring/AppModelSettings.h"

#include "Platform/NotificationSettingsOpener.h"
#include "TolmMac/App/AccountFlows.h"
#include "TolmMac/App/AppModel.h"
#include "TolmMac/App/InstalledAssistants.h"
#include "TolmMac/App/LoginItem.h"
#include "TolmMac/Support/DetachedTask.h"

#include <QSysInfo>

namespace tolm {

AppModelSettings::AppModelSettings(AppModel& model, OpenUrl openUrl, QObject* parent)
    : SettingsModel(parent)
    , m_model(model)
    , m_openUrl(std::move(openUrl)) {
    // Each of these passes a signal on as it comes, without comparing values, so the page may be
    // told of a change that leaves what it shows the same.
    connect(&m_model, &AppModel::userChanged, this, &SettingsModel::userChanged);
    connect(&m_model, &AppModel::thisDeviceChanged, this, &SettingsModel::thisDeviceChanged);
    connect(&m_model, &AppModel::localChanged, this, &SettingsModel::localChanged);
    connect(&m_model, &AppModel::automaticConnectorUpdatesChanged, this,
            &SettingsModel::automaticConnectorUpdatesChanged);
    connect(&m_model, &AppModel::quibRunsWithoutAskingChanged, this,
            &SettingsModel::quibRunsWithoutAskingChanged);
    connect(&m_model, &AppModel::installsChanged, this, &SettingsModel::installsChanged);
    connect(&m_model, &AppModel::updateChanged, this, &SettingsModel::updateChanged);
}

std::optional<AuthUser> AppModelSettings::user() const {
    return m_model.user();
}

bool AppModelSettings::production() const {
    return m_model.environment().kind == AppEnvironment::Kind::production;
}

std::optional<MacDevice> AppModelSettings::thisDevice() const {
    return m_model.thisDevice();
}

// The name this computer gives itself, read from the system, so it is there even when thisDevice()
// is empty.
QString AppModelSettings::computerName() const {
    return QSysInfo::machineHostName();
}

ConnectorLocalState AppModelSettings::local() const {
    return m_model.local();
}

bool AppModelSettings::automaticConnectorUpdates() const {
    return m_model.automaticConnectorUpdates();
}

void AppModelSettings::setAutomaticConnectorUpdates(bool value) {
    m_model.setAutomaticConnectorUpdates(value);
}

bool AppModelSettings::quibRunsWithoutAsking() const {
    return m_model.quibRunsWithoutAsking();
}

void AppModelSettings::setQuibRunsWithoutAsking(bool value) {
    m_model.setQuibRunsWithoutAsking(value);
}

AssistantInstalls AppModelSettings::installs() const {
    return m_model.installs();
}

void AppModelSettings::checkAssistantsAgain() {
    m_model.assistants().detect();
}

bool AppModelSettings::opensAtLogin() const {
    // Asks the login item itself, where onboarding's openAtLogin() asks the model. The constructor
    // connects no signal for it, so a reader has to ask again to see a change.
    return m_model.loginItem().enabled();
}

void AppModelSettings::setOpensAtLogin(bool on) {
    m_model.loginItem().setEnabled(on);
}

QString AppModelSettings::version() const {
    return m_model.services().shortVersion;
}

std::optional<AppRelease> AppModelSettings::update() const {
    return m_model.update();
}

void AppModelSettings::signOut() {
    // The account flows are looked up now and captured by reference, so the task doesn't go back
    // through the model to find them.
    runDetached(&m_model, [&flows = m_model.accountFlows()] { return flows.signOut(); });
}

void AppModelSettings::setThisMacEnabled(bool enabled) {
    // The wanted state is captured by value, so the task keeps the choice made at the time of the
    // call.
    runDetached(&m_model, [&model = m_model, enabled] { return model.setThisMacEnabled(enabled); });
}

void AppModelSettings::startConnector() {
    runDetached(&m_model, [&model = m_model] { return model.startConnector(); });
}

void AppModelSettings::stopConnector() {
    runDetached(&m_model, [&model = m_model] { return model.stopConnector(); });
}

void AppModelSettings::restartConnectorForUpdate() {
    runDetached(&m_model, [&model = m_model] { return model.restartConnectorForUpdate(); });
}

void AppModelSettings::connectThisMac() {
    runDetached(&m_model, [&model = m_model] { return model.connectThisMac(); });
}

void AppModelSettings::removeDevice(const MacDevice& device) {
    // The device is copied because the caller's reference may not last until the removal is done.
    runDetached(&m_model, [&model = m_model, device] { return model.removeDevice(device); });
}

void AppModelSettings::openNotificationSettings() {
    // open() returns a text only when it fails. That text becomes the warning; on success nothing
    // is shown.
    if (const std::optional<QString> failure = m_model.services().notificationSettings.open()) {
        m_model.showNotice(Notice::Tone::warning, *failure);
    }
}

void AppModelSettings::openDownloadPage() {
    // The function must not be empty, since calling an empty std::function throws.
    m_openUrl(m_model.environment().downloadPageURL());
}

void AppModelSettings::showNotice(Notice::Tone tone, const QString& text) {
    m_model.showNotice(tone, text);
}

} // namespace tolm
