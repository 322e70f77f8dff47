#pragma once

#include "TolmMac/UI/Settings/ProfileFeed.h"

namespace tolm {

// A profile feed whose values are set by hand, for tests and the gallery; every setter but the day's
// announces its slice.
class FakeProfileFeed final : public ProfileFeed {
    Q_OBJECT

public:
    using ProfileFeed::ProfileFeed;

    std::optional<AuthUser> user() const override { return m_user; }
    QImage picture() const override { return m_picture; }
    LocalStats stats() const override { return m_stats; }
    QList<MacDevice> devices() const override { return m_devices; }
    std::optional<QString> thisDeviceId() const override { return m_thisDeviceId; }
    QDate today() const override { return m_today; }

    void setUser(const std::optional<AuthUser>& user);
    void setPicture(const QImage& picture);
    void setStats(const LocalStats& stats);
    void setDevices(const QList<MacDevice>& devices);
    void setThisDeviceId(const std::optional<QString>& deviceId);
    void setToday(const QDate& today);

private:
    std::optional<AuthUser> m_user;
    QImage m_picture;
    LocalStats m_stats;
    QList<MacDevice> m_devices;
    std::optional<QString> m_thisDeviceId;
    QDate m_today = QDate(2026, 12, 17);
};

} // namespace tolm
