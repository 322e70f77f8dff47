#pragma once

#include "TolmAwakeShared/AwakeHelperIdentity.h"
#include "TolmMac/Awake/HelperConnecting.h"
#include "TolmMac/Support/UserFacingError.h"

#include <QList>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

namespace tolm {

// A helper for tests: plays a small daemon (one hold, taken over by any id, released by its own) and
// records every call. With `deferred` set, calls wait until the test completes them, in any order.
class FakeHelperConnection final : public HelperConnecting {
public:
    enum class CallKind { status, hold, release };
    struct Call {
        CallKind kind;
        std::optional<AwakeHoldRequest> request;
        QUuid releaseId;
    };
    // What a call gives: the daemon's status, or the sentence it throws.
    using Outcome = std::variant<AwakeHelperStatus, QString>;

    HelperState currentState = HelperState::enabled();
    AwakeHelperStatus daemon{AwakeHelperIdentity::protocolVersion, QStringLiteral("1.0.0"), false};
    QList<Call> calls;
    bool deferred = false;
    // Answers in place of the played daemon while it returns something.
    std::function<std::optional<Outcome>(const Call&)> script;
    int registrations = 0;
    int approvalSettingsOpened = 0;
    std::function<HelperState()> onRegister;
    std::function<double()> now = [] { return 0.0; };

    HelperState state() override { return currentState; }
    // Finishes at once, unless `holdRegistration` keeps it waiting until `finishRegistration()`.
    QCoro::Task<HelperState> registerHelper() override {
        ++registrations;
        if (holdRegistration) {
            RegistrationGate gate{*this};
            co_await gate;
        }
        // Registering changes what the service manager reports afterwards.
        if (onRegister) {
            currentState = onRegister();
        }
        co_return currentState;
    }
    bool holdRegistration = false;
    void finishRegistration() {
        holdRegistration = false;
        if (const auto waiter = std::exchange(m_registrationWaiter, {})) {
            waiter.resume();
        }
    }
    void openApprovalSettings() override { ++approvalSettingsOpened; }

    QCoro::Task<AwakeHelperStatus> status() override { return perform(Call{CallKind::status, {}, {}}); }
    QCoro::Task<AwakeHelperStatus> hold(AwakeHoldRequest request) override {
        return perform(Call{CallKind::hold, std::move(request), {}});
    }
    QCoro::Task<AwakeHelperStatus> release(QUuid holdId) override {
        return perform(Call{CallKind::release, {}, holdId});
    }

    int pendingCount() const { return static_cast<int>(m_pending.size()); }
    // Completes the waiting call at that position (in order of arrival).
    void complete(int index = 0) {
        auto slot = m_pending.takeAt(index);
        slot->outcome = answer(slot->call);
        if (slot->waiter) {
            slot->waiter.resume();
        }
    }
    QList<Call> callsOf(CallKind kind) const {
        QList<Call> found;
        for (const Call& call : calls) {
            if (call.kind == kind) {
                found.append(call);
            }
        }
        return found;
    }

private:
    struct RegistrationGate {
        FakeHelperConnection& fake;
        bool await_ready() const noexcept { return !fake.holdRegistration; }
        void await_suspend(std::coroutine_handle<> handle) { fake.m_registrationWaiter = handle; }
        void await_resume() const noexcept {}
    };
    std::coroutine_handle<> m_registrationWaiter;

    struct Slot {
        Call call;
        std::optional<Outcome> outcome;
        std::coroutine_handle<> waiter;
    };
    struct Awaiter {
        std::shared_ptr<Slot> slot;
        bool await_ready() const noexcept { return slot->outcome.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) { slot->waiter = handle; }
        Outcome await_resume() const { return *slot->outcome; }
    };

    QCoro::Task<AwakeHelperStatus> perform(Call call) {
        calls.append(call);
        auto slot = std::make_shared<Slot>(Slot{call, std::nullopt, {}});
        if (deferred) {
            m_pending.append(slot);
        } else {
            slot->outcome = answer(call);
        }
        // A named awaiter: this compiler destroys a braced temporary that is awaited twice.
        Awaiter awaiter{slot};
        const Outcome outcome = co_await awaiter;
        if (const auto* message = std::get_if<QString>(&outcome)) {
            throw UserFacingError(*message);
        }
        co_return std::get<AwakeHelperStatus>(outcome);
    }

    Outcome answer(const Call& call) {
        if (script) {
            if (auto scripted = script(call)) {
                return *scripted;
            }
        }
        switch (call.kind) {
        case CallKind::status:
            break;
        case CallKind::hold:
            if (!daemon.active) {
                daemon.startedAt = now();
            }
            daemon.active = true;
            daemon.holdId = call.request->holdId;
            daemon.until = call.request->until;
            daemon.leaseExpiresAt = now() + static_cast<double>(call.request->leaseSeconds);
            break;
        case CallKind::release:
            if (!daemon.active) {
                break;
            }
            if (daemon.holdId != call.releaseId) {
                return QStringLiteral("Another hold is active.");
            }
            daemon.active = false;
            daemon.holdId.reset();
            daemon.startedAt.reset();
            daemon.until.reset();
            daemon.leaseExpiresAt.reset();
            daemon.lastEnd = AwakeEnd(AwakeEndReason::released, now());
            break;
        }
        return daemon;
    }

    QList<std::shared_ptr<Slot>> m_pending;
};

} // namespace tolm
