/*
 * Stores each hand-set value before emitting its signal, so a slot that reads the getter back
 * finds the new value. Values are not compared first, so setting an equal one emits again.
 */
#include "testsupport/UI/Settings/FakeProfileFeed.h"

namespace tolm {

void FakeProfileFeed::setUser(const std::optional<AuthUser>& user) {
    m_user = user;
    Q_EMIT userChanged();
}

void FakeProfileFeed::setPicture(const QImage& picture) {
    m_picture = picture;
    Q_EMIT pictureChanged();
}

void FakeProfileFeed::setStats(const LocalStats& stats) {
    m_stats = stats;
    Q_EMIT statsChanged();
}

void FakeProfileFeed::setDevices(const QList<MacDevice>& devices) {
    m_devices = devices;
    Q_EMIT devicesChanged();
}

void FakeProfileFeed::setThisDeviceId(const std::optional<QString>& deviceId) {
    m_thisDeviceId = deviceId;
    Q_EMIT thisDeviceIdChanged();
}

void FakeProfileFeed::setToday(const QDate& today) {
    m_today = today;
}

} // namespace tolm
