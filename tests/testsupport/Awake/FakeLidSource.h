/*
 * Plays a lid whose readings and messages are independent: changing a value tells nobody until the
 * test calls `sendMessage()`. One callback is kept at a time, set by `subscribe` and dropped by
 * `unsubscribe`.
 */
#pragma once

#include "TolmMac/Awake/LidSource.h"

namespace tolm {

// A lid for tests: properties set by hand, messages sent by hand, reads counted.
class FakeLidSource final : public LidSource {
public:
    // An empty optional stands for a property that cannot be read, which is also the starting
    // state of both.
    std::optional<bool> closed;
    std::optional<bool> causesSleep;
    bool offersMessages = true;
    int reads = 0;
    int subscriptions = 0;
    int unsubscriptions = 0;

    std::optional<bool> property(LidProperty property) override {
        ++reads;
        return property == LidProperty::closed ? closed : causesSleep;
    }

    bool subscribe(std::function<void()> onMessage) override {
        // A refused subscription is not counted and leaves the stored callback alone.
        if (!offersMessages) {
            return false;
        }
        ++subscriptions;
        m_onMessage = std::move(onMessage);
        return true;
    }

    void unsubscribe() override {
        // Counted even when nothing was subscribed, so the two counters can differ.
        ++unsubscriptions;
        m_onMessage = nullptr;
    }
    bool subscribed() const { return bool(m_onMessage); }

    void setClosed(bool value) { closed = value; }
    void setCausesSleep(bool value) { causesSleep = value; }
    // Neither property can be read.
    void clear() {
        closed.reset();
        causesSleep.reset();
    }
    void sendMessage() {
        if (m_onMessage) {
            m_onMessage();
        }
    }

private:
    std::function<void()> m_onMessage;
};

} // namespace tolm
