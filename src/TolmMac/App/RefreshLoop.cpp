/*
 * Runs the launch sequence once and then repeats a refresh pass on a timer. start connects the
 * model's parts, waits for the stored session, sets the account and hands over to startPolling.
 * runPass schedules the next pass only when refresh has ended, so the interval counts from the end
 * of a pass and slow passes of one loop do not pile up. m_generation tells the current loop from a
 * replaced one. Results reach the model through the session slice and LinkAndSnapshot.
 */
#include "TolmMac/App/RefreshLoop.h"

#include "TolmCore/Error.h"
#include "TolmCore/Failure.h"
#include "TolmMac/App/AccountFlows.h"
#include "TolmMac/App/AccountSlice.h"
#include "TolmMac/App/AppModel.h"
#include "TolmMac/App/InstalledAssistants.h"
#include "TolmMac/App/LinkAndSnapshot.h"
#include "TolmMac/App/SessionSlice.h"
#include "TolmMac/Auth/AuthService.h"
#include "TolmMac/Backend/AssistantSocket.h"
#include "TolmMac/Backend/BackendClient.h"
#include "TolmMac/Backend/BackendError.h"
#include "TolmMac/Support/DetachedTask.h"

#include <QPointer>

namespace tolm {

RefreshLoop::RefreshLoop(AppModel& model, LinkAndSnapshot& link, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_link(link) {}

RefreshLoop::~RefreshLoop() = default;

QString RefreshLoop::snapshotFailure(const std::exception_ptr& failure) {
    return Failure::sentence(failure, unreachable);
}

QCoro::Task<> RefreshLoop::start() {
    if (m_started) {
        co_return;
    }
    // Set before the first suspension, so a second call made while the session is still being
    // restored returns at once.
    m_started = true;
    // This object can be destroyed while the coroutine is suspended. The pointer then turns null,
    // and it is tested after a wait before any member or the model is used again.
    QPointer<RefreshLoop> self(this);
    AppModel* model = &m_model;
    QPointer<AppModel> weak(model);
    // The first page waits only for the stored session: its read starts first and the rest runs meanwhile.
    model->accountFlows().installListener();
    QCoro::Task<std::optional<AuthUser>> restoring = model->auth().restore();
    AwakeController& awake = model->awake();
    awake.tasksRunning = [weak] { return weak && weak->thisMacBusy(); };
    connect(model, &AppModel::thisMacSessionsChanged, &awake, &AwakeController::taskActivityChanged);
    connect(&awake, &AwakeController::holdEnded, model, [weak](const AwakeEnd& end) {
        if (weak) {
            weak->awakeEnded(end);
        }
    });
    connect(&awake, &AwakeController::awakeSecondsElapsed, model, [weak](double seconds) {
        if (weak) {
            LocalStats stats = weak->stats();
            stats.awakeSeconds += seconds;
            weak->setStats(stats);
        }
    });
    // The callback and connections above come first, so that nothing announced during the start is
    // missed.
    awake.start();
    connect(&model->socket(), &AssistantSocket::eventReceived, model, &AppModel::socketEvent);
    model->assistants().detect();
    model->rereadLocal();

    const std::optional<AuthUser> restored = co_await std::move(restoring);
    if (!self) {
        co_return;
    }
    if (restored) {
        model->accountSlice().setAccount(AccountState::signedIn(*restored));
        co_await model->accountFlows().afterSignIn();
        if (!self) {
            co_return;
        }
    } else {
        model->accountSlice().setAccount(AccountState::signedOut());
    }
    // Polling begins for a signed-out user too; such a pass rereads the local files and resets the
    // link.
    startPolling();
}

void RefreshLoop::startPolling() {
    // Dropping the timer cancels a waiting pass, and the new number retires a running one. If pass
    // 1 is under way when the number becomes 2, it still finishes its work, but its completion
    // sees 1 != 2 and neither counts itself nor schedules a successor.
    m_wait.reset();
    runPass(++m_generation);
}

void RefreshLoop::runPass(quint64 generation) {
    runDetached(
        this, [this] { return refresh(); },
        [this, generation] {
            if (generation != m_generation) {
                return;
            }
            ++m_finishedPolls;
            // Visibility is read when the pass ends, so showing the window during a 20 s wait does
            // not by itself shorten that wait.
            const qint64 interval =
                m_model.windowVisible() ? visibleIntervalMilliseconds : hiddenIntervalMilliseconds;
            m_wait =
                m_model.services().timers.singleShot(interval, [this, generation] { runPass(generation); });
        });
}

QCoro::Task<> RefreshLoop::refresh() {
    QPointer<RefreshLoop> self(this);
    m_model.rereadLocal();
    if (!m_model.account().isSignedIn()) {
        m_model.sessionSlice().setLink(LinkState());
        co_return;
    }
    m_model.startProfileRefresh(false);

    // Taken before the request, so that the answer can be matched to the account that asked for
    // it.
    const LinkAndSnapshot::Ticket ticket = m_link.ticket();
    std::optional<MacSnapshot> fetched;
    std::exception_ptr failure;
    try {
        fetched = co_await m_model.backend().snapshot();
    } catch (...) {
        // Kept for later so that success and failure both go through the two checks below before
        // anything is stored.
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    // A pass that outlived its user stops here: its answer belongs to nobody now.
    if (!m_link.sameAccount(ticket)) {
        co_return;
    }
    if (fetched) {
        m_model.sessionSlice().setSnapshotError(std::nullopt);
        m_link.apply(ticket, std::move(*fetched));
    } else {
        m_model.sessionSlice().setSnapshotError(snapshotFailure(failure));
        // Without a new snapshot there is nothing to apply, but the link still has to be worked
        // out again from what is known.
        m_link.computeLink();
    }

    co_await m_link.approveThisMacIfWaiting(std::nullopt);
    if (!self) {
        co_return;
    }
    // Comes after the approval step, so the socket decision uses the link as that step left it.
    manageSocket();
    m_link.watchConnection();
    co_await m_model.applicationUpdate().checkWhenDue();
}

void RefreshLoop::manageSocket() {
    using Kind = LinkState::Kind;
    const Kind link = m_model.link().kind;
    AssistantSocket& socket = m_model.socket();
    // An enabled socket is left alone, which lets every pass call this without enabling it twice.
    if (m_model.account().isSignedIn() && (link == Kind::connected || link == Kind::connecting) &&
        !socket.isEnabled()) {
        socket.enable();
    }
}

} // namespace tolm
