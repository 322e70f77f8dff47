/*
 * Backs the settings page with plain fields: setters that announce a change store first and emit
 * afterwards, even for an equal value. What the page asks for is appended to public lists that a
 * test reads back.
 */
#include "testsupport/UI/Settings/FakeSettingsModel.h"

namespace tolm {

void FakeSettingsModel::setQuibRunsWithoutAsking(bool value) {
    // A failed write leaves m_quib as it was and emits no change; the failure shows only as a
    // warning appended to notices.
    if (quibWriteFails) {
        showNotice(Notice::Tone::warning,
                   QStringLiteral("Tolm could not save this setting for Zudivuv. Try again."));
        return;
    }
    m_quib = value;
    Q_EMIT quibRunsWithoutAskingChanged();
}

void FakeSettingsModel::setAutomaticConnectorUpdates(bool value) {
    m_automaticUpdates = value;
    Q_EMIT automaticConnectorUpdatesChanged();
}

void FakeSettingsModel::setOpensAtLogin(bool on) {
    // Recorded even when refused: with loginChangeTaken off, a call with true appends true while
    // opensAtLogin() keeps its old answer.
    openAtLoginCalls.append(on);
    if (loginChangeTaken) {
        desktopOpensAtLogin = on;
    }
}

void FakeSettingsModel::checkAssistantsAgain() {
    calls.append(QStringLiteral("checkAssistantsAgain"));
    // Replaces what setInstalls stored earlier, so fill detected before the page checks again.
    setInstalls(detected);
}

void FakeSettingsModel::setComputerName(const QString& name) {
    m_computerName = name;
}

void FakeSettingsModel::setLocal(const ConnectorLocalState& local) {
    m_local = local;
    Q_EMIT localChanged();
}

void FakeSettingsModel::setInstalls(const AssistantInstalls& installs) {
    m_installs = installs;
    Q_EMIT installsChanged();
}

void FakeSettingsModel::setUser(const std::optional<AuthUser>& user) {
    m_user = user;
    Q_EMIT userChanged();
}

void FakeSettingsModel::setProduction(bool production) {
    m_production = production;
}

void FakeSettingsModel::setDevice(const std::optional<MacDevice>& device) {
    m_device = device;
    Q_EMIT thisDeviceChanged();
}

void FakeSettingsModel::setVersion(const QString& version) {
    m_version = version;
}

void FakeSettingsModel::setUpdate(const std::optional<AppRelease>& update) {
    m_update = update;
    Q_EMIT updateChanged();
}

} // namespace tolm
