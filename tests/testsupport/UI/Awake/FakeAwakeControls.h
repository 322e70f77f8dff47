/*
 * Implements the lid-closed controls on top of a plain struct of values, so a test can write any
 * field directly and the getters return it. Direct writes are silent: the test calls `update()`
 * afterwards to make listeners read again. Operations add a line to `calls`, and those that change
 * the settings or the helper state also emit the matching signal themselves.
 */
#pragma once

#include "TolmMac/UI/Awake/AwakeControls.h"

#include <QStringList>

#include <stdexcept>

namespace tolm {

// Lid-closed state set by a test or a gallery sheet, and the operations recorded.
struct FakeAwakeState {
    AwakeSettings current;
    HelperState helper = HelperState::enabled();
    // With the defaults, `installHelper()` takes the helper from enabled to requiring approval;
    // set this first to play another outcome.
    HelperState stateAfterInstall = HelperState::requiresApproval();
    bool isHolding = false;
    std::optional<QString> error;
    std::optional<double> left;
    QString controllerTitle = QStringLiteral("Starting");
    bool closed = false;
    // Backs `readLidClosed()` and is independent of `closed`, which backs `lidClosed()`; a test
    // that closes the lid sets both. An empty value means no reading.
    std::optional<bool> lidReading = false;
    bool battery = true;
    std::optional<qint64> percent = 76;
    bool externalPower = false;
    ThermalState heat = ThermalState::nominal;
    bool busy = false;
    bool shown = false;
    // Thrown by the status refresh when set.
    std::optional<QString> refreshFailure;

    QStringList calls;
    QList<AwakeSettings> saved;
    std::optional<AwakeMode> turnedOnMode;
    std::optional<double> turnedOnDuration;
};

// Lid-closed controls over a state the test sets; every operation is recorded. Registering the helper moves
// it to `stateAfterInstall`.
class FakeAwakeControls final : public AwakeControls, public FakeAwakeState {
public:
    // Announces every slice: a test sets the state's fields as it likes.
    void update() {
        // The slices are pointers to signal members, so each one listed is emitted through `this`.
        for (const Slice slice : slices()) {
            Q_EMIT(this->*slice)();
        }
    }
    // Assigns only the state base, which leaves signal connections in place. It also clears the
    // recorded calls and emits nothing, so `update()` has to follow if listeners should notice.
    void reset() { static_cast<FakeAwakeState&>(*this) = FakeAwakeState(); }

    const AwakeSettings& settings() const override { return current; }
    HelperState helperState() const override { return helper; }
    bool holding() const override { return isHolding; }
    std::optional<QString> lastError() const override { return error; }
    std::optional<double> remaining() const override { return left; }
    QString statusTitle() const override { return controllerTitle; }
    bool lidClosed() const override { return closed; }
    std::optional<bool> readLidClosed() const override { return lidReading; }
    bool hasBattery() const override { return battery; }
    std::optional<qint64> batteryPercent() const override { return percent; }
    bool onExternalPower() const override { return externalPower; }
    ThermalState thermal() const override { return heat; }
    bool tasksBusy() const override { return busy; }

    void turnOn(AwakeMode mode, std::optional<double> duration) override {
        calls << QStringLiteral("turnOn");
        turnedOnMode = mode;
        turnedOnDuration = duration;
        current.mode = mode;
        // A timed mode without a duration gets 3600 seconds, and other modes drop a duration even
        // if one was passed. `turnedOnDuration` keeps the raw argument: `turnOn(AwakeMode::timed,
        // std::nullopt)` leaves it empty while `chosenDuration` is 3600.
        current.chosenDuration =
            mode == AwakeMode::timed ? std::optional<double>(duration.value_or(3600)) : std::nullopt;
        Q_EMIT settingsChanged();
    }
    // Only recorded: `left` stays as it was until the test changes it.
    void extend(double seconds) override { calls << QStringLiteral("extend %1").arg(seconds); }
    void installHelper() override {
        calls << QStringLiteral("installHelper");
        helper = stateAfterInstall;
        Q_EMIT helperStateChanged();
    }
    void save(const AwakeSettings& settings) override {
        calls << QStringLiteral("save");
        saved << settings;
        current = settings;
        Q_EMIT settingsChanged();
    }
    void evaluate() override { calls << QStringLiteral("evaluate"); }
    void setShown(bool value) override { shown = value; }
    QCoro::Task<> refreshHelperStatus() override {
        calls << QStringLiteral("refreshHelperStatus");
        // The call is already recorded when this throws. In a coroutine the exception is kept in
        // the task, so it surfaces where the task is awaited.
        if (refreshFailure) {
            throw std::runtime_error(refreshFailure->toStdString());
        }
        co_return;
    }
};

} // namespace tolm
