#pragma once

#include "TolmMac/UI/Settings/SettingsModel.h"

#include <QList>

namespace tolm {

// A settings model set by hand, recording the page's calls, for tests and the gallery.
class FakeSettingsModel final : public SettingsModel {
    Q_OBJECT

public:
    using SettingsModel::SettingsModel;

    std::optional<AuthUser> user() const override { return m_user; }
    bool production() const override { return m_production; }
    std::optional<MacDevice> thisDevice() const override { return m_device; }
    bool quibRunsWithoutAsking() const override { return m_quib; }
    void setQuibRunsWithoutAsking(bool value) override;
    void setThisMacEnabled(bool enabled) override { enabledCalls.append(enabled); }
    QString version() const override { return m_version; }
    std::optional<AppRelease> update() const override { return m_update; }
    void signOut() override { ++signOuts; }
    void showNotice(Notice::Tone tone, const QString& text) override { notices.append({tone, text}); }

    void setUser(const std::optional<AuthUser>& user);
    void setProduction(bool production);
    void setDevice(const std::optional<MacDevice>& device);
    void setVersion(const QString& version);
    void setUpdate(const std::optional<AppRelease>& update);
    // When set, writing the run preference fails as the connector's file would.
    bool quibWriteFails = false;

    QList<bool> enabledCalls;
    int signOuts = 0;
    QList<std::pair<Notice::Tone, QString>> notices;

private:
    std::optional<AuthUser> m_user;
    bool m_production = true;
    std::optional<MacDevice> m_device;
    bool m_quib = false;
    QString m_version = QStringLiteral("1.4.2");
    std::optional<AppRelease> m_update;
};

} // namespace tolm
