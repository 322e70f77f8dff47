#pragma once

#include "TolmMac/UI/Home/HomeAwake.h"
#include "TolmMac/UI/Home/HomeCommands.h"
#include "TolmMac/UI/Home/HomeFeed.h"

#include <QList>
#include <QStringList>

namespace tolm {

// Models of the home views whose state is set by hand, for tests and the gallery. Setters notify only when
// the value changed, as the application's models do.
class FakeHomeFeed final : public HomeFeed {
    Q_OBJECT

public:
    LinkState link() const override { return m_link; }
    SetupProgress setup() const override { return m_setup; }
    std::optional<MacDevice> thisDevice() const override { return m_thisDevice; }
    std::optional<QString> snapshotError() const override { return m_snapshotError; }
    bool signedIn() const override { return m_signedIn; }
    std::optional<QString> userEmail() const override { return m_userEmail; }
    QList<PendingDecision> pendingDecisions() const override { return m_pending; }
    QList<MacSession> thisMacSessions() const override { return m_sessions; }

    void setLink(const LinkState& link);
    void setSetup(const SetupProgress& setup);
    void setThisDevice(const std::optional<MacDevice>& device);
    void setSnapshotError(const std::optional<QString>& error);
    void setUser(bool signedIn, const std::optional<QString>& email);
    void setPendingDecisions(const QList<PendingDecision>& pending);
    void setThisMacSessions(const QList<MacSession>& sessions);

private:
    LinkState m_link = LinkState::of(LinkState::Kind::connected);
    SetupProgress m_setup;
    std::optional<MacDevice> m_thisDevice;
    std::optional<QString> m_snapshotError;
    bool m_signedIn = true;
    std::optional<QString> m_userEmail;
    QList<PendingDecision> m_pending;
    QList<MacSession> m_sessions;
};

// Records each call as one line: "connectThisMac", "startConnector", "open <conversation key>", "review
// <decision id>" or "page <raw value>".
class FakeHomeCommands final : public HomeCommands {
public:
    void connectThisMac() override { calls.append(QStringLiteral("connectThisMac")); }
    void startConnector() override { calls.append(QStringLiteral("startConnector")); }
    void open(const MacSession& session) override;
    void review(const PendingDecision& decision) override;
    void showPage(AppPage page) override;

    QStringList calls;
};

class FakeHomeAwake final : public HomeAwake {
    Q_OBJECT

public:
    AwakeSettings settings() const override { return m_settings; }
    bool holding() const override { return m_holding; }
    std::optional<double> remaining() const override { return m_remaining; }
    // Records the settings and takes them, as the controller does.
    void save(const AwakeSettings& settings) override;
    void evaluate() override { calls.append(QStringLiteral("evaluate")); }

    void setSettings(const AwakeSettings& settings);
    void setHolding(bool holding);
    // Changes the countdown without telling anyone, as time passing does.
    void setRemainingQuietly(std::optional<double> remaining) { m_remaining = remaining; }
    void setRemaining(std::optional<double> remaining);

    QStringList calls;
    QList<AwakeSettings> saved;

private:
    AwakeSettings m_settings;
    bool m_holding = false;
    std::optional<double> m_remaining;
};

} // namespace tolm
