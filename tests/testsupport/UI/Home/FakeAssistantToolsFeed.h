#pragma once

#include "TolmMac/UI/Home/AssistantToolsFeed.h"
#include "testsupport/Gate.h"

namespace tolm::testing {

// The assistants' state set by hand, for tests and the gallery; setters notify only on a change. A restart is
// counted and, while `restartGate` is closed, waits for it.
class FakeAssistantToolsFeed final : public AssistantToolsFeed {
public:
    FakeAssistantToolsFeed() { restartGate.isOpen = true; }

    QList<AssistantToolsStatus> tools() const override { return m_tools; }
    AssistantInstalls installs() const override { return m_installs; }
    bool setupRunning() const override { return m_setupRunning; }
    bool signedIn() const override { return m_signedIn; }

    QCoro::Task<> restartConnectorForUpdate() override {
        ++restarts;
        co_await restartGate.wait();
    }

    void setTools(const QList<AssistantToolsStatus>& tools) {
        if (std::exchange(m_tools, tools) != tools) {
            Q_EMIT toolsChanged();
        }
    }
    void setInstalls(const AssistantInstalls& installs) {
        if (std::exchange(m_installs, installs) != installs) {
            Q_EMIT installsChanged();
        }
    }
    void setSetupRunning(bool running) {
        if (std::exchange(m_setupRunning, running) != running) {
            Q_EMIT setupRunningChanged();
        }
    }
    void setSignedIn(bool signedIn) {
        if (std::exchange(m_signedIn, signedIn) != signedIn) {
            Q_EMIT userChanged();
        }
    }

    int restarts = 0;
    Gate restartGate;

private:
    QList<AssistantToolsStatus> m_tools;
    AssistantInstalls m_installs;
    bool m_setupRunning = false;
    bool m_signedIn = true;
};

} // namespace tolm::testing
