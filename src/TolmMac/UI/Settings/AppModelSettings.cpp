/*
 * Passes the settings page's reads and commands on to an AppModel held by reference, which must
 * outlive this object. Reads go to the model at each call and keep no copy here. Sign-out and the
 * switch for this Mac are coroutine tasks, started through unawaited and left to finish by
 * themselves.
 */
#include "TolmMac/UI/Settings/AppModelSettings.h"

#include "TolmMac/App/AppModel.h"

namespace tolm {

namespace {

// The model reports its own failures; nothing may escape a task nobody awaits.
QCoro::Task<> unawaited(QCoro::Task<> task) {
    try {
        // The task is a by-value parameter, so this coroutine's frame keeps it alive until it
        // ends, even though callers drop the returned Task at once.
        co_await std::move(task);
    } catch (...) {
    }
}

} // namespace

AppModelSettings::AppModelSettings(AppModel& model, QObject* parent)
    : SettingsModel(parent)
    , m_model(model) {
    for (auto signal : {&AppModel::userChanged, &AppModel::thisDeviceChanged,
                        &AppModel::quibRunsWithoutAskingChanged, &AppModel::updateChanged}) {
        connect(&m_model, signal, this, &SettingsModel::changed);
    }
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

bool AppModelSettings::quibRunsWithoutAsking() const {
    return m_model.quibRunsWithoutAsking();
}

void AppModelSettings::setQuibRunsWithoutAsking(bool value) {
    m_model.setQuibRunsWithoutAsking(value);
}

void AppModelSettings::setThisMacEnabled(bool enabled) {
    // Control may return while the task still waits, so thisDevice can give the former state right
    // after this call.
    unawaited(m_model.setThisMacEnabled(enabled));
}

QString AppModelSettings::version() const {
    return m_model.services().shortVersion;
}

std::optional<AppRelease> AppModelSettings::update() const {
    return m_model.update();
}

void AppModelSettings::signOut() {
    unawaited(m_model.signOut());
}

void AppModelSettings::showNotice(Notice::Tone tone, const QString& text) {
    m_model.showNotice(tone, text);
}

} // namespace tolm
