#pragma once

#include "TolmMac/UI/Settings/SettingsModel.h"

namespace tolm {

class AppModel;

// The settings page's view of the application model; actions are started and not awaited.
class AppModelSettings final : public SettingsModel {
    Q_OBJECT

public:
    explicit AppModelSettings(AppModel& model, QObject* parent = nullptr);

    std::optional<AuthUser> user() const override;
    bool production() const override;
    std::optional<MacDevice> thisDevice() const override;
    bool quibRunsWithoutAsking() const override;
    void setQuibRunsWithoutAsking(bool value) override;
    void setThisMacEnabled(bool enabled) override;
    QString version() const override;
    std::optional<AppRelease> update() const override;
    void signOut() override;
    void showNotice(Notice::Tone tone, const QString& text) override;

private:
    AppModel& m_model;
};

} // namespace tolm
