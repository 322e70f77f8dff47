#include "testsupport/UI/Settings/FakeProfileFeed.h"

namespace tolm {

void FakeProfileFeed::setUser(const std::optional<AuthUser>& user) {
    m_user = user;
    Q_EMIT changed();
}

void FakeProfileFeed::setPicture(const QImage& picture) {
    m_picture = picture;
    Q_EMIT changed();
}

void FakeProfileFeed::setStats(const LocalStats& stats) {
    m_stats = stats;
    Q_EMIT changed();
}

void FakeProfileFeed::setDevices(const QList<MacDevice>& devices) {
    m_devices = devices;
    Q_EMIT changed();
}

void FakeProfileFeed::setThisDeviceId(const std::optional<QString>& deviceId) {
    m_thisDeviceId = deviceId;
    Q_EMIT changed();
}

void FakeProfileFeed::setToday(const QDate& today) {
    m_today = today;
    Q_EMIT changed();
}

} // namespace tolm
