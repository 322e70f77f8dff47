/*
 * Answers connector requests from public fields that the test fills in beforehand, and counts each
 * request. The longest path is install: it notes its arguments, may pause at a gate, may ask for a
 * pairing code, plays the events, may pause again, and then ends in cancellation, failure or the
 * scripted result. An optional failure text that is set makes its command throw a UserFacingError
 * with that text. The gates are borrowed pointers, so the test must keep them alive while a run
 * waits on them.
 */
#pragma once

#include "TolmCore/Error.h"
#include "TolmMac/Connector/ConnectorServing.h"
#include "TolmMac/Support/UserFacingError.h"
#include "testsupport/Gate.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <thread>

namespace tolm::testing {

// Plays the connector for the application model: a release, a setup run that reports scripted events (from
// the caller's thread or from a thread of its own, as the real one does) and returns a scripted result, and
// the start, stop and pairing commands. Records what it was asked.
class FakeConnectorService : public ConnectorServing {
public:
    explicit FakeConnectorService(ConnectorPaths paths)
        : m_paths(std::move(paths)) {}

    const ConnectorPaths& paths() const override { return m_paths; }

    QCoro::Task<ConnectorSetupPayload> latestRelease() override {
        ++releaseCalls;
        // Thrown inside a coroutine, so the error is kept in the task and reaches the caller when
        // it awaits the result, not at the call itself.
        if (releaseFailure) {
            throw UserFacingError(*releaseFailure);
        }
        ConnectorSetupPayload payload;
        payload.version = version;
        co_return payload;
    }

    QCoro::Task<ConnectorSetupResult> install(ConnectorSetupPayload, AssistantInstalls, bool automaticUpdates,
                                              PairingCodeProvider pairingCode, EventHandler onEvent,
                                              std::stop_token cancellation) override {
        ++installCalls;
        lastAutomaticUpdates = automaticUpdates;
        // Stored before the first possible pause or throw, so a test can use the handler even
        // while the run is held or after it has failed.
        lastEventHandler = onEvent;
        if (hold) {
            co_await hold->wait();
        }
        if (askForCode) {
            // Counts only a refusal by cancellation; another error from the provider passes
            // through uncounted. Either way the run ends here, before an event is played.
            try {
                codes.append(co_await pairingCode());
            } catch (const Cancelled&) {
                ++refusedCodes;
                throw;
            }
        }
        if (eventsFromAnotherThread) {
            // Capturing by reference works because join() comes before the scope ends and no
            // co_await lies in between. The join blocks the calling thread until all events are
            // delivered, so a handler must not wait for that thread to do something.
            std::thread reader([&] {
                for (const ConnectorSetupEvent& event : events) {
                    onEvent(event);
                }
            });
            reader.join();
        } else {
            for (const ConnectorSetupEvent& event : events) {
                onEvent(event);
            }
        }
        if (afterEvents) {
            co_await afterEvents->wait();
        }
        // Checked after both gates and before the failure, so a stop requested while the run is
        // held wins: with installFailure also set, the caller gets Cancelled. The token is not
        // watched during a pause, so the test still has to open the gate.
        if (cancellation.stop_requested()) {
            throw Cancelled();
        }
        if (installFailure) {
            throw UserFacingError(*installFailure);
        }
        co_return result;
    }

    QCoro::Task<> start() override {
        ++starts;
        // Runs before the failure check, so a start that is scripted to fail calls it too.
        if (onStart) {
            onStart();
        }
        if (startFailure) {
            throw UserFacingError(*startFailure);
        }
        // Makes the function a coroutine. Without it, the throw above would leave start() directly
        // instead of travelling in the task.
        co_return;
    }

    QCoro::Task<> stop() override {
        ++stops;
        if (stopFailure) {
            throw UserFacingError(*stopFailure);
        }
        co_return;
    }

    QCoro::Task<std::optional<QString>> pairAgain(PairingCodeProvider pairingCode) override {
        ++pairs;
        // The code is fetched before the scripted failure applies, so a failed pairing still
        // leaves its code in codes. If the provider throws, pairs has been counted but no code is
        // added.
        codes.append(co_await pairingCode());
        if (pairFailure) {
            throw UserFacingError(*pairFailure);
        }
        co_return matchingNumber;
    }

    static ConnectorSetupResult ok() {
        ConnectorSetupResult made;
        made.ok = true;
        return made;
    }
    // Without a code the result carries no error and the message goes unused, which gives a run
    // that failed without saying why.
    static ConnectorSetupResult failed(std::optional<QString> code,
                                       QString message = QStringLiteral("It broke.")) {
        ConnectorSetupResult made;
        if (code) {
            made.error = ConnectorSetupFailure{*code, message, std::nullopt, std::nullopt};
        }
        return made;
    }

    QString version = QStringLiteral("1.4.2");
    std::optional<QString> releaseFailure;
    QList<ConnectorSetupEvent> events;
    bool eventsFromAnotherThread = false;
    bool askForCode = false;
    // Null means no pause. This gate stops a run before the pairing code and the events;
    // afterEvents stops it once they have been delivered.
    Gate* hold = nullptr;
    Gate* afterEvents = nullptr;
    ConnectorSetupResult result = ok();
    std::optional<QString> installFailure;
    std::optional<QString> startFailure;
    std::optional<QString> stopFailure;
    std::function<void()> onStart;
    std::optional<QString> pairFailure;
    std::optional<QString> matchingNumber;

    int releaseCalls = 0;
    int installCalls = 0;
    bool lastAutomaticUpdates = false;
    // The event handler of the latest run, for a test that plays a late event.
    EventHandler lastEventHandler;
    QStringList codes;
    int refusedCodes = 0;
    int starts = 0;
    int stops = 0;
    int pairs = 0;

private:
    ConnectorPaths m_paths;
};

} // namespace tolm::testing
