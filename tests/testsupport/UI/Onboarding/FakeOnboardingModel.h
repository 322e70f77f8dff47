/*
 * Plays the first-run flow's model without touching the system. State setters emit their signal
 * only on a real change, while actions such as refresh or complete just add their name to calls
 * and leave the state alone. A test moves the flow on by calling the setters itself, and chooses
 * outcomes beforehand through detected, notifications and loginItemFailure.
 */
#pragma once

#include "TolmMac/App/Notice.h"
#include "TolmMac/UI/Onboarding/OnboardingModel.h"

#include <QList>
#include <QString>

#include <optional>

namespace tolm {

// The first-run flow's model with settable state; records every call.
class FakeOnboardingModel final : public OnboardingModel {
public:
    using OnboardingModel::OnboardingModel;

    bool signedIn() const override { return m_signedIn; }
    void setSignedIn(bool signedIn) {
        if (m_signedIn != signedIn) {
            m_signedIn = signedIn;
            Q_EMIT userChanged();
        }
    }

    AssistantInstalls installs() const override { return m_installs; }
    void setInstalls(AssistantInstalls installs) {
        if (m_installs != installs) {
            m_installs = std::move(installs);
            Q_EMIT installsChanged();
        }
    }
    // Counted in detections, not listed in calls. The result goes through setInstalls, so finding
    // the same installs again raises the count without a signal.
    void detectAssistants() override {
        ++detections;
        if (detected) {
            setInstalls(*detected);
        }
    }

    // Finishes without suspending, so a caller that awaits it carries on at once.
    QCoro::Task<> refresh() override {
        calls.append(QStringLiteral("refresh"));
        co_return;
    }
    QCoro::Task<> startAutomaticSetup() override {
        calls.append(QStringLiteral("startAutomaticSetup"));
        co_return;
    }
    void connectThisMac() override { calls.append(QStringLiteral("connectThisMac")); }

    bool openAtLogin() const override { return m_openAtLogin; }
    // Leaves no line in calls; a test sees the change through openAtLogin or its signal.
    void setOpenAtLogin(bool open) override {
        if (m_openAtLogin != open) {
            m_openAtLogin = open;
            Q_EMIT openAtLoginChanged();
        }
    }
    bool notificationsAvailable() const override { return notifications; }
    void requestNotificationPermission() override {
        calls.append(QStringLiteral("requestNotificationPermission"));
    }
    void registerLoginItem() override {
        calls.append(QStringLiteral("registerLoginItem"));
        // A refusal adds a warning notice with this text and leaves openAtLogin as it was; when
        // unset, the call is only recorded.
        if (loginItemFailure) {
            notices.append({Notice::Tone::warning, *loginItemFailure});
        }
    }
    void complete() override { calls.append(QStringLiteral("complete")); }

    // What "Check Again" finds; nothing changes when unset.
    std::optional<AssistantInstalls> detected;
    bool notifications = true;
    std::optional<QString> loginItemFailure;

    int detections = 0;
    QStringList calls;
    // What the application shows when the login item is refused.
    QList<std::pair<Notice::Tone, QString>> notices;

private:
    bool m_signedIn = false;
    AssistantInstalls m_installs;
    bool m_openAtLogin = true;
};

} // namespace tolm
