/*
 * Runs one setup at a time and writes its progress into the model. A run is opened by begin(),
 * receives script events through an inbox that is drained on this object's thread, and is closed
 * by its result, a failure, a stop request or a change of user. After a wait the code asks whether
 * the run is still current before it writes, since another run or user may have taken over. An
 * approval watcher can outlive the run that started it and is governed by its own generation
 * number. After the run, the model is refreshed and a waiting approval is tried.
 */
#include "TolmMac/App/ConnectorSetupFlow.h"

#include "TolmCore/Error.h"
#include "TolmCore/Failure.h"
#include "TolmCore/TimerFactory.h"
#include "TolmMac/App/AppModel.h"
#include "TolmMac/App/InstalledAssistants.h"
#include "TolmMac/Auth/AuthService.h"
#include "TolmMac/Backend/BackendClient.h"
#include "TolmMac/Support/DetachedTask.h"
#include "TolmMac/Support/Log.h"

#include <QHash>
#include <QPointer>

namespace tolm {

namespace {

const QString didNotFinish = QStringLiteral("Setup did not finish. Try again.");

} // namespace

ConnectorSetupFlow::ConnectorSetupFlow(AppModel& model, QObject* parent)
    : QObject(parent)
    , m_model(model) {}

ConnectorSetupFlow::~ConnectorSetupFlow() {
    // Sleeping watchers wake now and find their run over, rather than stay suspended for good.
    ++m_watcherGeneration;
    // QPointers to this object are cleared only later, in the QObject destructor, so a coroutine
    // that resumes during the stop request below still sees a live pointer. The raised numbers are
    // what make its checks fail, so they must change before request_stop().
    ++m_currentRun;
    m_currentRunOpen = false;
    m_lifetime.request_stop();
}

// A known code gets its own sentence, an unknown code keeps the message that came with it, and no
// failure details at all give the general sentence.
QString ConnectorSetupFlow::setupMessage(const std::optional<ConnectorSetupFailure>& failure) {
    if (!failure) {
        return didNotFinish;
    }
    static const QHash<QString, QString> sentences{
        {QStringLiteral("PAIRING_FAILED"),
         QStringLiteral("Linking did not finish. Check your connection and try again.")},
        {QStringLiteral("CONNECTION_TIMEOUT"),
         QStringLiteral(
             "The connector is installed but has not connected yet. It keeps trying in the background.")},
        {QStringLiteral("UPDATE_REQUIRES_RESTART"),
         QStringLiteral(
             "A connector update is ready. Restart the connector when no task is running to install it.")},
        {QStringLiteral("SETUP_BUSY"),
         QStringLiteral("Another setup is running on this Mac. Wait a moment, then try again.")},
        {QStringLiteral("CONNECTOR_BUSY"),
         QStringLiteral("Another setup is running on this Mac. Wait a moment, then try again.")},
        {QStringLiteral("INVALID_BUNDLE"),
         QStringLiteral("The connector download could not be verified. Nothing was changed.")},
        {QStringLiteral("AUTHENTICATION_REQUIRED"),
         QStringLiteral("Tolm no longer accepts this Mac's old link. Link it again.")},
        {QStringLiteral("BACKEND_MISMATCH"),
         QStringLiteral("This Mac is linked to a different Tolm service. Link it again to switch.")},
        {QStringLiteral("SERVICE_FAILED"),
         QStringLiteral("The connector could not start in the background. Try again.")},
        {QStringLiteral("CODE_REQUIRED"),
         QStringLiteral("Tolm could not create a secure link in time. Try again.")},
        {QStringLiteral("CODE_TIMEOUT"),
         QStringLiteral("Tolm could not create a secure link in time. Try again.")},
    };
    return sentences.value(failure->code, failure->message);
}

// Raising both numbers makes every Run and watcher handed out so far stale. The progress in the
// model is not touched here.
void ConnectorSetupFlow::userChanged() {
    ++m_currentRun;
    m_currentRunOpen = false;
    ++m_watcherGeneration;
    m_watching = false;
}

// Opens a run but does not set the progress to running. Both callers do that right after, with no
// co_await in between, so a second call cannot slip past the running check.
std::optional<ConnectorSetupFlow::Run> ConnectorSetupFlow::begin(std::stop_token cancellation) {
    const std::optional<AuthUser> user = m_model.user();
    if (!user || m_model.setup().running || cancellation.stop_requested()) {
        return std::nullopt;
    }
    // A new run ends the one before it and the approval watcher it may have started.
    ++m_watcherGeneration;
    m_watching = false;
    m_currentRunOpen = true;
    // The number is raised before it is used, so the first run gets 1 and the initial 0 in
    // m_watchedRun matches no run.
    return Run{++m_currentRun, user->id, std::move(cancellation)};
}

// More than a question: for a run that was asked to stop it also closes the run and clears the
// running mark in the progress.
bool ConnectorSetupFlow::owns(const Run& run) {
    // A stale run returns before it touches the progress, which may by now belong to a newer run
    // or another user.
    if (run.token != m_currentRun || !m_currentRunOpen || m_model.account().userId() != run.userId) {
        return false;
    }
    if (run.cancellation.stop_requested()) {
        m_currentRunOpen = false;
        SetupProgress progress = m_model.setup();
        progress.running = false;
        m_model.setSetup(progress);
        return false;
    }
    return true;
}

// Gives the connector a function that fetches a pairing code on demand, tied to the user who began
// the run.
ConnectorServing::PairingCodeProvider ConnectorSetupFlow::pairingCode(const QString& userId) {
    QPointer<AuthService> auth(&m_model.auth());
    BackendClient* backend = &m_model.backend();
    // This lambda is a coroutine, and its captures live in the lambda object rather than in the
    // coroutine frame. Whoever holds the function must keep it until the returned task has ended.
    return [auth, backend, userId]() -> QCoro::Task<QString> {
        const auto stillSignedIn = [&] {
            if (!auth) {
                return false;
            }
            const std::optional<AuthUser> current = auth->currentUser();
            return current && current->id == userId;
        };
        if (!stillSignedIn()) {
            throw Cancelled();
        }
        QString code = co_await backend->createPairingCode();
        // The user may have changed while the request was under way, and a code made for one
        // account must not link the Mac for another. The unused code is overwritten before it is
        // dropped.
        if (!stillSignedIn()) {
            code.fill(u'\0');
            throw Cancelled();
        }
        co_return code;
    };
}

// The handler may be called off this object's thread, so it only appends under the lock and posts
// a drain. It holds a copy of the run, whose shared inbox stays alive as long as a handler or a
// posted call needs it.
ConnectorServing::EventHandler ConnectorSetupFlow::eventSink(const Run& run) {
    QPointer<ConnectorSetupFlow> self(this);
    return [self, run](const ConnectorSetupEvent& event) {
        {
            const std::lock_guard lock(run.inbox->lock);
            run.inbox->events.append(event);
        }
        // Queued calls to one object run in the order they were posted, so the events keep theirs.
        QMetaObject::invokeMethod(
            self.data(),
            [self, run] {
                if (self) {
                    self->drain(run);
                }
            },
            Qt::QueuedConnection);
    };
}

void ConnectorSetupFlow::drain(const Run& run) {
    QList<ConnectorSetupEvent> events;
    {
        // The list is swapped out under the lock and handled after it is released, so the thread
        // that adds events is not held up by model updates. A drain that was posted for events
        // already taken finds an empty list and does nothing.
        const std::lock_guard lock(run.inbox->lock);
        events.swap(run.inbox->events);
    }
    for (const ConnectorSetupEvent& event : events) {
        // Checked again for each event, because handling one updates the model and may end the
        // run.
        if (run.token != m_currentRun || !m_currentRunOpen || m_model.account().userId() != run.userId) {
            return;
        }
        setupEvent(run, event);
    }
}

void ConnectorSetupFlow::setupEvent(const Run& run, const ConnectorSetupEvent& event) {
    if (const auto* progress = event.as<ConnectorSetupEvent::Progress>()) {
        const ConnectorSetupStage stage = ConnectorSetupStages::checklistStage(progress->stage);
        SetupProgress setup = m_model.setup();
        // The stage being left is recorded as reached once. With current at A, an event for B adds
        // A to reached and makes B current; a second event for B adds nothing.
        if (setup.current && *setup.current != stage && !setup.reached.contains(*setup.current)) {
            setup.reached.append(*setup.current);
        }
        setup.current = stage;
        m_model.setSetup(setup);
    } else if (const auto* approval = event.as<ConnectorSetupEvent::ApprovalRequired>()) {
        SetupProgress setup = m_model.setup();
        // An empty code is stored as no number, so that the progress does not offer a blank one.
        setup.approvalNumber =
            approval->code.isEmpty() ? std::nullopt : std::optional<QString>(approval->code);
        m_model.setSetup(setup);
        startWatcher(run, approval->code);
    }
}

// Leaves the running mark for the caller to clear.
void ConnectorSetupFlow::finishSetup(const ConnectorSetupResult& result) {
    SetupProgress setup = m_model.setup();
    if (result.ok) {
        // Success fills in the whole checklist, including stages for which no event arrived.
        setup.reached = ConnectorSetupStages::checklist();
        setup.current.reset();
        setup.finished = true;
    } else {
        // On failure the reached and current stages stay, so the progress still shows how far the
        // setup came.
        setup.errorCode = result.error ? std::optional<QString>(result.error->code) : std::nullopt;
        setup.error = setupMessage(result.error);
    }
    m_model.setSetup(setup);
}

void ConnectorSetupFlow::setFailure(const Run& run, const std::exception_ptr& failure) {
    // A cancellation that was asked for is not shown as an error. owns() is called for its side
    // effect of clearing the running mark. A cancellation without a stop request goes on below
    // like other failures.
    if (Failure::isCancellation(failure) && run.cancellation.stop_requested()) {
        owns(run);
        return;
    }
    SetupProgress setup = m_model.setup();
    setup.error = Failure::sentence(failure, didNotFinish);
    setup.running = false;
    m_model.setSetup(setup);
    m_currentRunOpen = false;
}

QCoro::Task<> ConnectorSetupFlow::connectThisMac(std::stop_token cancellation) {
    QPointer<ConnectorSetupFlow> self(this);
    if (!m_model.user() || m_model.setup().running || cancellation.stop_requested()) {
        co_return;
    }
    using Kind = LinkState::Kind;
    const Kind link = m_model.link().kind;
    // An installed connector with a configuration needs only a new pairing, so the download and
    // install are skipped.
    if ((link == Kind::linkedElsewhere || link == Kind::signInAgain) && m_model.local().installed &&
        m_model.local().config) {
        co_await relinkThisMac(std::move(cancellation));
        co_return;
    }
    const std::optional<Run> started = begin(std::move(cancellation));
    if (!started) {
        // begin() repeats the checks made at the top and is the one that decides.
        co_return;
    }
    const Run run = *started;
    // Starting from an empty progress drops the error, stages and approval number of an earlier
    // run.
    SetupProgress fresh;
    fresh.running = true;
    m_model.setSetup(fresh);
    // Looks for assistants before the install below, which is given the model's list of them.
    m_model.assistants().detect();

    // co_await is not allowed in a catch block, so the failure is carried out of it and both
    // outcomes share the checks and the refresh below.
    std::exception_ptr failure;
    std::optional<ConnectorSetupResult> result;
    try {
        const ConnectorSetupPayload release = co_await m_model.connector().latestRelease();
        // If the run was stopped, owns() has already cleared the running mark, so returning leaves
        // no setup shown as running.
        if (!self || !owns(run)) {
            co_return;
        }
        // The progress is read again rather than reusing the copy from before the wait, which
        // could overwrite newer changes.
        SetupProgress withVersion = m_model.setup();
        withVersion.version = release.version;
        m_model.setSetup(withVersion);
        result = co_await m_model.connector().install(
            release, m_model.installs(), m_model.automaticConnectorUpdates(), pairingCode(run.userId),
            eventSink(run), run.cancellation);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    // Whatever the script printed before its result is applied first.
    drain(run);
    // Comes after the drain because drain() does not look at the stop request; a stopped run ends
    // here without its result being applied.
    if (!owns(run)) {
        co_return;
    }
    if (result) {
        finishSetup(*result);
        SetupProgress done = m_model.setup();
        done.running = false;
        m_model.setSetup(done);
        m_currentRunOpen = false;
    } else {
        setFailure(run, failure);
        if (run.cancellation.stop_requested()) {
            co_return;
        }
    }
    co_await m_model.refresh();
    // owns() would be false here for every run, since the run is closed by now. The user is what
    // still has to match.
    if (!self || m_model.account().userId() != run.userId) {
        co_return;
    }
    // The number came with an approval event during the run. It is tried once more here, after the
    // refresh, whether the setup succeeded or failed.
    if (const std::optional<QString> number = m_model.setup().approvalNumber) {
        co_await m_model.approveThisMacIfWaiting(*number);
    }
}

void ConnectorSetupFlow::startWatcher(const Run& run, const QString& code) {
    // Stored before the early return, so a watcher already polling for this run uses the newest
    // code in its next approval.
    m_watchedCode = code;
    if (m_watching && m_watchedRun == run.token) {
        return;
    }
    m_watchedRun = run.token;
    m_watching = true;
    m_watcherPassesBegun = 0;
    // The generation is captured by value. If a later run raised it, the finishing callback leaves
    // m_watching alone, which may then describe a newer watcher.
    runDetached(
        this, [this, generation = m_watcherGeneration] { return watch(generation); },
        [this, generation = m_watcherGeneration] {
            if (m_watcherGeneration == generation) {
                m_watching = false;
            }
        });
}

// Makes up to 15 passes with a pause of 1,000 ms after each, so about 15 seconds plus the time of
// the requests. The end of its run does not stop it; a new run, a change of user or the destructor
// does, by raising the generation.
QCoro::Task<> ConnectorSetupFlow::watch(quint64 generation) {
    QPointer<ConnectorSetupFlow> self(this);
    // Tests self first, so the member is not read once the object is gone. It has to be asked
    // after each co_await.
    const auto current = [&] { return self && self->m_watcherGeneration == generation; };
    for (int pass = 0; pass < watcherPasses && current(); ++pass) {
        ++m_watcherPassesBegun;
        m_model.rereadLocal();
        co_await m_model.refresh();
        if (!current()) {
            co_return;
        }
        if (m_model.link().kind == LinkState::Kind::waitingForApproval) {
            co_await m_model.approveThisMacIfWaiting(m_watchedCode);
            if (!current()) {
                co_return;
            }
        }
        // A known device that no longer waits for approval ends the watch. A device that is not in
        // the list yet does not, and the polling goes on.
        const std::optional<MacDevice> device = m_model.thisDevice();
        if (device && !device->pendingApproval) {
            co_return;
        }
        // The lifetime token cuts the pause short when the object is destroyed; the loop condition
        // then ends the watch.
        co_await sleepFor(m_model.services().timers, watcherPauseMilliseconds, m_lifetime.get_token());
    }
}

QCoro::Task<> ConnectorSetupFlow::relinkThisMac(std::stop_token cancellation) {
    QPointer<ConnectorSetupFlow> self(this);
    const std::optional<Run> started = begin(std::move(cancellation));
    if (!started) {
        co_return;
    }
    const Run run = *started;
    SetupProgress fresh;
    fresh.running = true;
    // Nothing is downloaded or installed on this path, so the progress begins at the pairing
    // stage.
    fresh.current = ConnectorSetupStage::pair;
    m_model.setSetup(fresh);

    std::exception_ptr failure;
    std::optional<QString> number;
    try {
        number = co_await m_model.connector().pairAgain(pairingCode(run.userId));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !owns(run)) {
        co_return;
    }
    if (failure) {
        setFailure(run, failure);
    } else {
        // No script events arrive on this path, so the whole checklist is set at once. The run
        // closes when pairing is done, while approval and connection are still followed up below.
        SetupProgress done = m_model.setup();
        done.approvalNumber = number;
        done.reached = ConnectorSetupStages::checklist();
        done.finished = true;
        done.running = false;
        m_model.setSetup(done);
        m_currentRunOpen = false;
    }
    // Runs after a failed pairing too, so that the link state is read afresh.
    co_await relinkFollowUp(run);
}

// Refreshes and tries to approve until the Mac is connected, for at most 8 passes with 1,500 ms
// between them, which is about 12 seconds plus the requests.
QCoro::Task<> ConnectorSetupFlow::relinkFollowUp(Run run) {
    QPointer<ConnectorSetupFlow> self(this);
    m_model.rereadLocal();
    co_await m_model.refresh();
    // Leaves out m_currentRunOpen, unlike owns(), because the run is already closed here. A newer
    // run still ends this one through the token.
    const auto same = [&] {
        return self && run.token == m_currentRun && !run.cancellation.stop_requested() &&
               m_model.account().userId() == run.userId;
    };
    for (int pass = 0; pass < relinkPasses; ++pass) {
        if (!same()) {
            co_return;
        }
        if (m_model.link().kind == LinkState::Kind::connected) {
            co_return;
        }
        co_await m_model.approveThisMacIfWaiting(m_model.setup().approvalNumber);
        if (!same()) {
            co_return;
        }
        co_await sleepFor(m_model.services().timers, relinkPauseMilliseconds, m_lifetime.get_token());
        if (!same()) {
            co_return;
        }
        co_await m_model.refresh();
    }
}

} // namespace tolm
