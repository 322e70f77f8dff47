#pragma once

#include "TolmMac/UI/Onboarding/OnboardingModel.h"

namespace tolm {

class AppModel;

// The first-run flow's view of the application model: the signed-in user, the assistants found, the
// connector setup, the login item and notification permission, and the end of onboarding.
class AppModelOnboarding final : public OnboardingModel {
    Q_OBJECT

public:
    explicit AppModelOnboarding(AppModel& model, QObject* parent = nullptr);

    bool signedIn() const override;
    AssistantInstalls installs() const override;
    void detectAssistants() override;
    QCoro::Task<> refresh() override;
    QCoro::Task<> startAutomaticSetup() override;
    void connectThisMac() override;
    bool openAtLogin() const override;
    void setOpenAtLogin(bool open) override;
    bool notificationsAvailable() const override;
    void requestNotificationPermission() override;
    void registerLoginItem() override;
    void complete() override;

private:
    AppModel& m_model;
};

} // namespace tolm
