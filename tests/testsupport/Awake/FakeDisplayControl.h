#pragma once

#include "TolmMac/Awake/DisplayControl.h"

#include <QStringList>

namespace tolm {

// A display for tests: records requests; a sleep request puts it to sleep until `wake()`.
class FakeDisplayControl final : public DisplayControl {
public:
    int sleepRequests = 0;
    QStringList activities;
    bool asleep = false;

    void sleepNow() override {
        ++sleepRequests;
        asleep = true;
    }
    QCoro::Task<bool> isAsleep() override { co_return asleep; }
    void declareUserActivity(const QString& name) override {
        activities.append(name);
        asleep = false;
    }
    void wake() { asleep = false; }
};

} // namespace tolm
