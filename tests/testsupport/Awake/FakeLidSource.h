#pragma once

#include "TolmMac/Awake/LidSource.h"

#include <QHash>

namespace tolm {

// A lid for tests: properties set by hand, messages sent by hand, reads counted.
class FakeLidSource final : public LidSource {
public:
    QHash<QString, bool> properties;
    bool offersMessages = true;
    int reads = 0;
    int subscriptions = 0;

    std::optional<bool> property(const QString& key) override {
        ++reads;
        const auto found = properties.constFind(key);
        return found == properties.constEnd() ? std::nullopt : std::optional<bool>(*found);
    }

    bool subscribe(std::function<void()> onMessage) override {
        if (!offersMessages) {
            return false;
        }
        ++subscriptions;
        m_onMessage = std::move(onMessage);
        return true;
    }

    void setClosed(bool closed) { properties.insert(closedKey, closed); }
    void setCausesSleep(bool causesSleep) { properties.insert(causesSleepKey, causesSleep); }
    void sendMessage() {
        if (m_onMessage) {
            m_onMessage();
        }
    }

private:
    std::function<void()> m_onMessage;
};

} // namespace tolm
