#pragma once

#include "TolmAwakeHelperKit/HelperCommandError.h"
#include "TolmAwakeHelperKit/HoldJournal.h"
#include "TolmAwakeHelperKit/LidSensing.h"
#include "TolmAwakeHelperKit/LidSwitchPolicy.h"
#include "TolmAwakeHelperKit/PowerSampling.h"
#include "TolmAwakeHelperKit/SleepControlling.h"

#include <QList>
#include <QStringList>

namespace tolm::testing {

// The system's sleep setting in memory, with switches for the failures the service must survive.
class FakeSleep final : public SleepControlling {
public:
    bool disabled = false;
    bool readable = true;
    bool failSetting = false;
    bool failDisabling = false;   // only switching sleep off fails
    bool ignoreDisabling = false; // another program turns it back on at once
    bool failSleepNow = false;
    QList<bool> sets;
    int sleepNowCalls = 0;

    void setSleepDisabled(bool value) override {
        if (failSetting || (value && failDisabling)) {
            throw HelperCommandError(QStringLiteral("pmset exited with status 1."));
        }
        sets.append(value);
        if (!(value && ignoreDisabling)) {
            disabled = value;
        }
    }
    std::optional<bool> readSleepDisabled() override {
        return readable ? std::optional<bool>(disabled) : std::nullopt;
    }
    void sleepNow() override {
        ++sleepNowCalls;
        if (failSleepNow) {
            throw HelperCommandError(QStringLiteral("pmset exited with status 1."));
        }
    }
};

class FakePower final : public PowerSampling {
public:
    PowerReading reading{PowerReading::Battery::charge(80), false, false};
    int reads = 0;

    PowerReading read() override {
        ++reads;
        return reading;
    }
};

class FakeLid final : public LidSensing {
public:
    std::optional<bool> closed = false;
    std::optional<bool> lidClosed() override { return closed; }
};

// The system's lid action, with the external-power state of each question asked.
class FakeLidPolicy final : public LidSwitchPolicy {
public:
    std::optional<QString> action = LidSwitchPolicy::suspend;
    QList<bool> asked;

    std::optional<QString> closedLidAction(bool onExternalPower) override {
        asked.append(onExternalPower);
        return action;
    }
};

// A real journal whose writes or renames can be made to fail.
class TestJournal final : public HoldJournal {
public:
    using HoldJournal::HoldJournal;

    bool failWrites = false;
    bool failAfterPlacing = false; // the file is in place, then the write fails
    bool failRenames = false;
    std::optional<Synced> failSyncOf;
    int writes = 0;
    // Each sync and rename in order: "file", "folder", "rename".
    QStringList steps;

    void write(const AwakeHold& hold) override {
        ++writes;
        if (failWrites) {
            throw HelperCommandError(QStringLiteral("The hold journal could not be written."));
        }
        HoldJournal::write(hold);
        if (failAfterPlacing) {
            throw HelperCommandError(QStringLiteral("The hold journal could not be saved."));
        }
    }

protected:
    int renameIntoPlace(int directory, const char* from, const char* to) override {
        steps.append(QStringLiteral("rename"));
        if (failRenames) {
            errno = EIO;
            return -1;
        }
        return HoldJournal::renameIntoPlace(directory, from, to);
    }
    int syncToStorage(int descriptor, Synced what) override {
        steps.append(what == Synced::file ? QStringLiteral("file") : QStringLiteral("folder"));
        if (failSyncOf == what) {
            errno = EIO;
            return -1;
        }
        return HoldJournal::syncToStorage(descriptor, what);
    }
};

} // namespace tolm::testing
